/* The plugin is the gui_wx library whole; its one export is KorvaldenGuiEntries. */
