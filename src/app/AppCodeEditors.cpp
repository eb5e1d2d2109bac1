// Where the code editors go and what their runs start.
#include "app/App.hpp"

#include "env/InputEvent.hpp"

namespace rux {

sf::FloatRect App::CodeEditorArea() const {
    // A layout with a place for code puts the editors there, beside the level.
    const PanelRect place = ScaleWithPanels(layoutRects, codeLayoutRect, DockArea());
    if (place.size.x >= 1 && place.size.y >= 1)
        return {place.position, place.size};
    PanelRect mainRect = panelRects[0];
    if (mainRect.size.x < 1 || mainRect.size.y < 1) {
        // The main view was never shown: the whole dock space.
        return DockArea();
    }
    return {mainRect.position, mainRect.size};
}

void App::UpdateCodeEditors() {
    for (CodeEditorHost::RunRequest& run : code.Update(InputEvent::Get(), CodeEditorArea(), settings.menuScale))
        scripts.Run(run.source, run.chunkName, std::move(run.current), run.owner);
}

} // namespace rux
