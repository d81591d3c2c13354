#include "om/OmTerminal.h"
void COmTerminal::Cmd70ConfigFile() { ReplyUnimplementedCommand(); }
void COmTerminal::Cmd71CommonConfig() { ReplyUnimplementedCommand(); }
void COmTerminal::Cmd72Gateways() { ReplyUnimplementedCommand(); }
void COmTerminal::ShowCommonConfig() {}
void COmTerminal::ShowGatewayConfig() {}
