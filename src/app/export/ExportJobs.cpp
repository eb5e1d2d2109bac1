// Exports on the export worker: the camera render, starting a job and the progress dialog.
#include "app/export/ExportJobs.hpp"

#include "app/export/CameraExport.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "panels/Properties.hpp"

#include <imgui.h>

#include <memory>

namespace rux {

// The running export's progress; it goes when the export is collected.
class ExportProgressDialog : public Dialog {
public:
    // `collected` gets the finished export's failure, empty when it worked.
    ExportProgressDialog(ExportWorker& worker, std::function<void(const std::string&)> collected)
        : Dialog(ExportProgress), worker(worker), collected(std::move(collected)) {}
    // Called each frame; once the worker has stopped, it passes on the result and closes the
    // dialog.
    void draw() override;

private:
    ExportWorker& worker;
    // Receives the result of ExportWorker::Finish: empty on success, otherwise the reason.
    std::function<void(const std::string&)> collected;
};

ExportJobs::ExportJobs(Scene& scene, const AppSettings& settings, DialogQueue& dialogs, std::function<void()> finished)
    : scene(scene), settings(settings), dialogs(dialogs), finished(std::move(finished)) {}

// The progress dialog opens only when the worker accepts the job.
bool ExportJobs::Start(ExportWorker::Job job) {
    if (!worker.Start(std::move(job)))
        return false;
    // The callback captures `this`, so these jobs must outlive the dialog.
    dialogs.open<ExportProgressDialog>(worker, [this](const std::string& failure) {
        if (!failure.empty())
            scene.state.errorText += failure + "\n";
        // `finished` runs whether the export worked or not.
        finished();
    });
    return true;
}

void ExportJobs::StartCameraExport(Properties& properties) {
    // The request is cleared first, so every return below leaves it cleared.
    properties.exportRequested = false;
    const std::string target = properties.exportFileName;
    const auto fail = [&](const std::string& why) { scene.state.errorText += "Cannot export to " + target + ": " + why + "\n"; };
    // Only the first item of the selection is looked at.
    if (scene.state.selection.empty() || scene.state.selection.front().second != ObjectType::Camera)
        return fail("no camera is selected.");
    const auto it = scene.level.objects.find(scene.state.selection.front().first);
    if (it == scene.level.objects.end() || !it->second.camera)
        return fail("the selected camera no longer exists.");
    const Camera& camera = *it->second.camera;
    // The extension is checked before rendering, so no render is made for a name the job would
    // refuse.
    if (ImageFormatOf(target).empty())
        return fail("the name needs the extension .png, .bmp, .tga or .jpg.");
    sf::Vector2u size;
    const std::string why = CameraRenderSize(camera.getSize(), camera.textureMultiplier, sf::Texture::getMaximumSize(), size);
    if (!why.empty())
        return fail("the camera cannot be rendered: " + why + ".");
    sf::Image image;
    {
        auto render = std::make_unique<sf::RenderTexture>();
        if (!render->create(size.x, size.y, sf::ContextSettings(0, 0, settings.antialiasing)))
            return fail("no render target of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
                        " pixels could be made.");
        // The background colour goes under the scene, drawn through the camera's view.
        render->clear(settings.bgColor);
        render->setView(camera);
        render->draw(scene);
        render->display();
        image = render->getTexture().copyToImage();
    }
    // Start fails only when the worker refuses the job, and the message names a running export as
    // the reason.
    if (!Start(CameraExportJob(std::move(image), target)))
        fail("another export is still running.");
}

void ExportProgressDialog::draw() {
    ImGui::ProgressBar(worker.progress(), {-1, 0});
    // Finish is called only once the worker is idle or done.
    if (!worker.busy() || worker.done()) {
        // Joined before the dialog goes, so the next export never meets a live handle.
        collected(worker.Finish());
        close();
    }
}

} // namespace rux
