// The export worker's side of the frame loop: starting a job and the progress dialog.
#include "app/App.hpp"

#include <imgui.h>

namespace rux {

bool App::StartExport(ExportWorker::Job job) {
    if (!exportWorker.Start(std::move(job)))
        return false;
    popUpQueue.push_back(ExportProgress);
    return true;
}

void App::ExportProgressDialog() {
    ImGui::ProgressBar(exportWorker.progress(), {-1, 0});
    if (!exportWorker.busy() || exportWorker.done()) {
        // Joined before the dialog goes, so the next export never meets a live handle.
        const std::string failure = exportWorker.Finish();
        if (!failure.empty())
            scene.errorText += failure + "\n";
        // What the export wrote may lie in the folder the panel shows.
        if (files.started())
            files.Refresh();
        ClosePopUp();
    }
}

} // namespace rux
