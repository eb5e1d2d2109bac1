// What docking adds to a frame: the five panels' windows drawn as the dock places them (the tree
// laid out, each window placed, the splitter under the pointer, the end-of-frame drop check), with
// and without a row of tabs, against the same windows left where they are.
#include "dock/DockFile.hpp"
#include "dock/DockSpace.hpp"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

namespace {

using namespace rux::dock;

const char* const c_ids[] = {"###Main", "###Scene", "###Files", "###Properties", "###History"};
const char* const c_titles[] = {"Main view###Main", "Scene###Scene", "Files###Files", "Properties###Properties",
                                "History###History"};

// Owns an ImGui context for one benchmark: a 1280 x 720 display at 60 frames a second with no ini
// file, so no saved window positions are read or written. The font atlas is built up front because
// NewFrame needs it.
struct Context {
    Context() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {1280, 720};
        io.DeltaTime = 1.f / 60.f;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::GetStyle().WindowMinSize = {150, 75};
    }
    ~Context() { ImGui::DestroyContext(); }
};

// Splits the dock area (0, 40, 1280, 680) into three columns: Scene over Files on the left, Main
// in the middle, Properties over History on the right.
Layout DefaultLayout(bool tabs) {
    Layout layout;
    layout.tree = *TreeFromRects({{"###Main", {260, 40, 760, 680}},
                                  {"###Scene", {0, 40, 260, 340}},
                                  {"###Files", {0, 380, 260, 340}},
                                  {"###Properties", {1020, 40, 260, 480}},
                                  {"###History", {1020, 520, 260, 200}}});
    // For the tabs case, History is moved into the Properties leaf at its centre, so the two share
    // one place.
    if (tabs) {
        Remove(layout.tree, "###History");
        Insert(layout.tree, "###History", FindLeaf(layout.tree, "###Properties"), Side::Centre);
    }
    return layout;
}

// A null dock draws the same five windows without docking. With a dock, BeginFrame comes before
// any window, Next and Decorate wrap each window, and EndFrame comes after the last one.
void Frame(DockSpace* dock) {
    // The pointer stays at (640, 400), inside Main, on every frame.
    ImGui::GetIO().MousePos = {640, 400};
    ImGui::NewFrame();
    if (dock)
        dock->BeginFrame({0, 40, 1280, 680}, [](const std::string&) { return true; },
                         [](const std::string& id) { return id.substr(3); }, [](const std::string&) {});
    for (int i = 0; i < 5; ++i) {
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse;
        if (dock && !dock->Next(c_ids[i], flags))
            continue;
        ImGui::Begin(c_titles[i], nullptr, flags);
        if (dock)
            dock->Decorate(c_ids[i]);
        ImGui::TextUnformatted("contents");
        ImGui::End();
    }
    if (dock)
        dock->EndFrame();
    ImGui::Render();
}

void BM_PanelsLeftWhereTheyAre(benchmark::State& state) {
    Context context;
    for (auto _ : state)
        Frame(nullptr);
}
BENCHMARK(BM_PanelsLeftWhereTheyAre)->Unit(benchmark::kMicrosecond);

void BM_PanelsDocked(benchmark::State& state) {
    Context context;
    DockSpace dock;
    // The argument is 0 without tabs and 1 with them.
    dock.layout = DefaultLayout(state.range(0) != 0);
    for (auto _ : state)
        Frame(&dock);
}
BENCHMARK(BM_PanelsDocked)->Arg(0)->Arg(1)->ArgName("tabs")->Unit(benchmark::kMicrosecond);

} // namespace
