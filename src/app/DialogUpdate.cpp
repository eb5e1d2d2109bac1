// The update check in the frame loop: started at start-up and from the Help menu, its reply
// taken when it arrives, and the two dialogs that show it.
#include "app/App.hpp"

#include "app/DialogButtons.hpp"
#include "env/LL.hpp"
#include "env/UpdateAvailable.hpp"
#include "platform/OpenExternal.hpp"

#include <imgui.h>

#include <cstdio>
#include <optional>
#include <utility>

namespace rux {

namespace {
// The update server hosts the download page as well.
std::string DownloadPage(const std::string& server) { return "http://" + server + "/download"; }
} // namespace

// The flag stays set until a reply clears it, so a menu request made while the start-up check is
// still running still gets a dialog when that check replies. A check already running is not
// started again.
void App::CheckForUpdatesNow(bool fromMenu) {
    updateCheckFromMenu = updateCheckFromMenu || fromMenu;
    if (!updateCheck.running())
        updateCheck.Start(settings.targetHTTPServer, std::chrono::milliseconds(2000), settings.targetHTTPPath);
}

void App::PollUpdateCheck() {
    // With no reply this frame nothing happens.
    const std::optional<UpdateAvailable::Reply> reply = updateCheck.Take();
    if (!reply)
        return;
    // A true result from Apply picks the update dialog, a false one the no-update dialog.
    const bool newer = UpdateAvailable::Apply(*reply);
    // exchange reads and clears the menu flag in one step, so the next reply starts without it.
    const bool fromMenu = std::exchange(updateCheckFromMenu, false);
    const PopUpState dialog = newer ? UpdateAvailable : NoUpdate;
    // An update found is always shown, while "no update" is shown only when the menu asked, so a
    // start-up check with nothing new stays silent. A dialog dialogs already holds is not queued
    // twice.
    if ((newer || fromMenu) && !dialogs.has(dialog))
        Queue(dialog);
}


void App::UpdateAvailableDialog() {
    const LL& ll = LL::get();
    const UpdateAvailable::Data& data = UpdateAvailable::getData();
    // The version found is its three numbers joined by dots, e.g. 1, 8 and 0 give "1.8.0".
    const std::string text = ll.lookup("ruxUpdate1") + "\n" + ll.lookup("ruxUpdate2") + " 1.7.2\n" +
                             ll.lookup("ruxUpdate3") + " " + std::to_string(data.major) + "." +
                             std::to_string(data.minor) + "." + std::to_string(data.patch) + "\n" +
                             ll.lookup("ruxUpdate4") + " " + data.notes;
    const float scale = settings.menuScale;
    // A negative height fills the space but leaves 30 × scale pixels below the scrolled text for
    // the button row.
    ImGui::BeginChild("##UpdateNotes", {0, -30 * scale});
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::EndChild();
    DialogButtonRow(scale);
    // Download takes HalfWidth and Later takes what is left of the row (width -1).
    if (ImGui::Button(ll.lookup("DOWNLOAD").c_str(), {HalfWidth(), 0})) {
        std::string error;
        // A failed open adds its error to the scene's error text. The dialog closes either way,
        // and the return skips drawing Later this frame.
        if (!platform::OpenExternal(DownloadPage(settings.targetHTTPServer), &error))
            scene.errorText += error + "\n";
        ClosePopUp();
        return;
    }
    ImGui::SameLine();
    if (ImGui::Button(ll.lookup("LATER").c_str(), {-1, 0}))
        ClosePopUp();
}

void App::NoUpdateDialog() {
    const LL& ll = LL::get();
    const UpdateAvailable::Data& data = UpdateAvailable::getData();
    ImGui::TextUnformatted(ll.lookup("No new update found!").c_str());
    // reached decides between the running version, from the c_ constants, and the failure text.
    if (data.reached) {
        char line[160];
        // snprintf cuts the line to fit 160 bytes if the looked-up text is long.
        std::snprintf(line, sizeof line, "%s %d.%d.%d", ll.lookup("You are running the latest version:").c_str(),
                      UpdateAvailable::c_major, UpdateAvailable::c_minor, UpdateAvailable::c_patch);
        ImGui::TextUnformatted(line);
    } else {
        ImGui::TextUnformatted(ll.lookup("Failed to check for updates.").c_str());
    }
    OkButton(settings.menuScale);
}

} // namespace rux
