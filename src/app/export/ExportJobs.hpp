#pragma once
// Exports that run on the export worker (camera renders and packages) with the progress
// dialog that waits for them.
#include "app/kit/Dialog.hpp"
#include "app/export/ExportWorker.hpp"

#include <functional>
#include <string>

namespace rux {

struct AppSettings;
class Properties;
class Scene;

class ExportJobs {
public:
    // Failures go to `scene`'s error text; `finished` runs after each export (what it wrote may
    // lie in the folder the files panel shows).
    ExportJobs(Scene& scene, const AppSettings& settings, DialogQueue& dialogs, std::function<void()> finished);

    // Starts `job` and queues the progress dialog; false while an earlier export is still
    // being collected.
    bool Start(ExportWorker::Job job);
    // Renders the selected camera at its multiplier and starts writing it to the properties
    // panel's file name; a failure goes to the error text.
    void StartCameraExport(Properties& properties);
    bool busy() const { return worker.busy(); }

private:
    Scene& scene;
    const AppSettings& settings;
    DialogQueue& dialogs;
    std::function<void()> finished;
    ExportWorker worker;
};

} // namespace rux
