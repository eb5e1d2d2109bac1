// The export worker's side of the frame loop: the camera render, starting a job and the
// progress dialog.
#include "app/App.hpp"

#include "app/CameraExport.hpp"

#include <imgui.h>

#include <memory>

namespace rux {

bool App::StartExport(ExportWorker::Job job) {
    if (!exportWorker.Start(std::move(job)))
        return false;
    Queue(ExportProgress);
    return true;
}

void App::StartCameraExport() {
    properties.exportRequested = false;
    const std::string target = properties.exportFileName;
    const auto fail = [&](const std::string& why) { scene.errorText += "Cannot export to " + target + ": " + why + "\n"; };
    if (scene.selection.empty() || scene.selection.front().second != ObjectType::Camera)
        return fail("no camera is selected.");
    const auto it = scene.objects.find(scene.selection.front().first);
    if (it == scene.objects.end() || !it->second.camera)
        return fail("the selected camera no longer exists.");
    const Camera& camera = *it->second.camera;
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
        render->clear(settings.bgColor);
        render->setView(camera);
        render->draw(scene);
        render->display();
        image = render->getTexture().copyToImage();
    }
    if (!StartExport(CameraExportJob(std::move(image), target)))
        fail("another export is still running.");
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
