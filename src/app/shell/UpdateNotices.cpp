// The update check in the frame loop: started at start-up and from the Help menu, its reply
// taken when it arrives, and the two dialogs that show it.
#include "app/shell/UpdateNotices.hpp"

#include "app/kit/DialogButtons.hpp"
#include "env/AppSettings.hpp"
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

// A newer version: its notes, and the way to its download page.
class UpdateAvailableDialog : public Dialog {
public:
    // Both references are kept, so the settings and errorText must outlive the dialog; the reply's
    // data is read again on every draw.
    UpdateAvailableDialog(const AppSettings& settings, std::string& errorText)
        : Dialog(rux::UpdateAvailable), settings(settings), errorText(errorText) {}
    void draw() override;

private:
    const AppSettings& settings;
    std::string& errorText;
};

// No newer version, or the server could not be reached.
class NoUpdateDialog : public Dialog {
public:
    // Holds a reference to the scale, so a change to the setting shows on the next draw.
    explicit NoUpdateDialog(const float& scale) : Dialog(NoUpdate), scale(scale) {}
    void draw() override;

private:
    const float& scale;
};
} // namespace

UpdateNotices::UpdateNotices(const AppSettings& settings, DialogQueue& dialogs, std::string& errorText)
    : settings(settings), dialogs(dialogs), errorText(errorText) {}

// A menu request is remembered even while a check is already running, so the reply of that check
// is shown either way.
void UpdateNotices::CheckNow(bool menu) {
    fromMenu = fromMenu || menu;
    if (!check.running())
        check.Start(settings.targetHTTPServer, std::chrono::milliseconds(2000), settings.targetHTTPPath);
}

// Take hands over a reply once; with none yet, nothing happens.
void UpdateNotices::Poll() {
    const std::optional<UpdateAvailable::Reply> reply = check.Take();
    if (!reply)
        return;
    const bool newer = UpdateAvailable::Apply(*reply);
    // fromMenu is cleared with every reply, so one menu request covers one answer.
    const bool asked = std::exchange(fromMenu, false);
    // A newer version is shown whatever started the check, the no-update answer only when the menu
    // asked; has() keeps a second copy of either dialog from opening.
    if (newer && !dialogs.has(rux::UpdateAvailable))
        dialogs.open<UpdateAvailableDialog>(settings, errorText);
    else if (!newer && asked && !dialogs.has(NoUpdate))
        dialogs.open<NoUpdateDialog>(settings.menuScale);
}

void UpdateAvailableDialog::draw() {
    const LL& ll = LL::get();
    const UpdateAvailable::Data& data = UpdateAvailable::getData();
    const std::string text = ll.lookup("ruxUpdate1") + "\n" + ll.lookup("ruxUpdate2") + " 1.7.2\n" +
                             ll.lookup("ruxUpdate3") + " " + std::to_string(data.major) + "." +
                             std::to_string(data.minor) + "." + std::to_string(data.patch) + "\n" +
                             ll.lookup("ruxUpdate4") + " " + data.notes;
    const float scale = settings.menuScale;
    // The notes scroll in a child that leaves 30 scaled pixels at the bottom for the buttons.
    ImGui::BeginChild("##UpdateNotes", {0, -30 * scale});
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::EndChild();
    DialogButtonRow(scale);
    if (ImGui::Button(ll.lookup("DOWNLOAD").c_str(), {HalfWidth(), 0})) {
        std::string error;
        // A page that fails to open adds its error to errorText as its own line; the dialog closes
        // either way.
        if (!platform::OpenExternal(DownloadPage(settings.targetHTTPServer), &error))
            errorText += error + "\n";
        close();
        // Returns at once, so nothing more is drawn for a closed dialog.
        return;
    }
    ImGui::SameLine();
    if (ImGui::Button(ll.lookup("LATER").c_str(), {-1, 0}))
        close();
}

void NoUpdateDialog::draw() {
    const LL& ll = LL::get();
    const UpdateAvailable::Data& data = UpdateAvailable::getData();
    ImGui::TextUnformatted(ll.lookup("No new update found!").c_str());
    // reached separates a server that answered from one that could not be reached, and chooses
    // between the version line and the failure line.
    if (data.reached) {
        char line[160];
        std::snprintf(line, sizeof line, "%s %d.%d.%d", ll.lookup("You are running the latest version:").c_str(),
                      UpdateAvailable::c_major, UpdateAvailable::c_minor, UpdateAvailable::c_patch);
        ImGui::TextUnformatted(line);
    } else {
        ImGui::TextUnformatted(ll.lookup("Failed to check for updates.").c_str());
    }
    if (OkRow(scale, input()))
        close();
}

} // namespace rux
