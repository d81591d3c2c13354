// The five type pages of the SSI details dialog, each on its page model.
#pragma once

#include "gui/wx/SubscriberDetailsChildDlg.h"

// Each page's constructor passes the parent and the model to the base, together with the page's
// own id and two-column layout; none adds members.
class CSubscriberTypeDlgMobile : public CSubscriberDetailsChildDlg {
public:
    CSubscriberTypeDlgMobile(wxWindow* parent, CSsiPageModel& model);
};

// Group page: group text and includes, with no call transfer.
class CSubscriberTypeDlgGroup : public CSubscriberDetailsChildDlg {
public:
    CSubscriberTypeDlgGroup(wxWindow* parent, CSsiPageModel& model);
};

// Application page: PIN, call transfer and registration change.
class CSubscriberTypeDlgApp : public CSubscriberDetailsChildDlg {
public:
    CSubscriberTypeDlgApp(wxWindow* parent, CSsiPageModel& model);
};

// Dial-in page: like the application page, without TSI.
class CSubscriberTypeDlgDialIn : public CSubscriberDetailsChildDlg {
public:
    CSubscriberTypeDlgDialIn(wxWindow* parent, CSsiPageModel& model);
};

// Emergency page: transfer number only.
class CSubscriberTypeDlgEmergency : public CSubscriberDetailsChildDlg {
public:
    CSubscriberTypeDlgEmergency(wxWindow* parent, CSsiPageModel& model);
};
