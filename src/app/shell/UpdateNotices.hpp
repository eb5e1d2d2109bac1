#pragma once
// The update check from the editor's side: started at start-up and from the Help menu, its
// reply taken when it arrives, and the two dialogs that show it.
#include "app/kit/Dialog.hpp"
#include "env/UpdateCheck.hpp"

#include <string>

namespace rux {

struct AppSettings;

class UpdateNotices {
public:
    // Asks `settings`' server; the dialogs go on `dialogs`, a failure to open the download page
    // to `errorText`.
    UpdateNotices(const AppSettings& settings, DialogQueue& dialogs, std::string& errorText);

    // Starts a check unless one is running; from the menu, the answer is shown either way.
    void CheckNow(bool fromMenu);
    // Takes an arrived reply and queues its dialog.
    void Poll();
    // Whether a check waits for its reply.
    bool running() const { return check.running(); }

private:
    const AppSettings& settings;
    DialogQueue& dialogs;
    std::string& errorText;
    UpdateCheck check;
    bool fromMenu = false;
};

} // namespace rux
