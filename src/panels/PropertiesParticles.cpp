// The particle system tab: emitter settings, events and random spreads.
#include "panels/Properties.hpp"

#include "env/LL.hpp"

#include <SFML/System/Err.hpp>

#include <imgui.h>

namespace rux {

using A = UndoAction;
using PS = ParticleSystem;

namespace {

// A table row tying a label and widget id to a ParticleSystem member, through a pointer to member,
// and to the undo action recorded when that member changes. The other structs below follow the
// same shape for other member types.
struct FloatField {
    const char* label;
    const char* id;
    float PS::*member;
    A action;
};
struct VectorField {
    const char* label;
    const char* id;
    sf::Vector2f PS::*member;
    A action;
};
struct ColorField {
    const char* label;
    const char* id;
    sf::Glsl::Vec4 PS::*member;
    A action;
};
struct BoolField {
    const char* label;
    const char* id;
    bool PS::*member;
    A action;
};

// Drawn in order as unbounded DragFloats under the General header.
const FloatField c_general[] = {
    {"Lifetime", "lifetime", &PS::lifetime, A::Lifetime},
    {"Spawn radius", "spawnradius", &PS::spawnRadius, A::SpawnRadius},
    {"Start rotation", "startrotation", &PS::startRotation, A::StartRotation},
    {"End rotation", "endrotation", &PS::endRotation, A::EndRotation},
    {"Start size", "startsize", &PS::startSize, A::StartSize},
    {"End size", "endsize", &PS::endSize, A::EndSize},
    {"Start speed", "startspeed", &PS::startSpeed, A::StartSpeed},
    {"End speed", "endspeed", &PS::endSpeed, A::EndSpeed},
    {"Fire angle", "fireangle", &PS::spawnAngle, A::FireAngle},
    {"Fire rotation", "firerotation", &PS::spawnRotation, A::FireRotation},
    {"Fading", "fading", &PS::fading, A::Fading},
};
// Drawn as DragFloat2 under General, after the floats.
const VectorField c_vectors[] = {
    {"Spawn position", "spawnposition", &PS::spawnPosition, A::SpawnPosition},
    {"Constant force", "constantforce", &PS::constantForce, A::ConstantForce},
    {"Start force", "startforce", &PS::startForce, A::StartForce},
};
// Drawn as checkboxes under General; NewestOnTop also rebuilds the particle array.
const BoolField c_switches[] = {
    {"Use both colors", "usebothcolors", &PS::useBothColors, A::UseBothColors},
    {"Random starting rotation", "randomrotation", &PS::randomRotation, A::RandomRotation},
    {"Draw newest on top", "newestontop", &PS::newestTop, A::NewestOnTop},
    {"Create particles on update", "createonupdate", &PS::continuousEmission, A::CreateOnUpdate},
    {"Keep up with frame rate", "keepup", &PS::keepUpFramerate, A::KeepUpFrameRate},
};
// The random spreads, each drawn with a "+- " prefix and clamped to 0..1e6.
const FloatField c_random[] = {
    {"Random lifetime", "randomlifetime", &PS::randomLifetime, A::RandomLifetime},
    {"Random start speed", "randomstartspeed", &PS::randomStartSpeed, A::RandomStartSpeed},
    {"Random end speed", "randomendspeed", &PS::randomEndSpeed, A::RandomEndSpeed},
    {"Random start size", "randomstartsize", &PS::randomStartSize, A::RandomStartSize},
    {"Random end size", "randomendsize", &PS::randomEndSize, A::RandomEndSize},
};

} // namespace

void Properties::ParticleTab() {
    if (!object->particleSystem) return;
    PS& ps = *object->particleSystem;
    // The export popup opens only when a queuePopUp callback is set.
    if (ImGui::Button(Label("Export particle system", "exportparticles").c_str()) && queuePopUp) queuePopUp(ExportAsset);
    ImGui::Text("%s: %d", LL::get().lookup("Active particles").c_str(), ps.activeParticles);
    // updateTime is shown in milliseconds: 2500 microseconds prints as 2.500 ms.
    ImGui::Text("%s: %.3f ms", LL::get().lookup("Update time").c_str(), ps.updateTime.asMicroseconds() / 1000.0);
    if (ImGui::Button(Label("Create particle", "createparticle").c_str())) ps.Create();

    int maxParticles = ps.maxParticles;
    // With EnterReturnsTrue the count is applied only on Enter, so setupArray does not run on
    // every keystroke. It is also skipped when the clamped value equals the current one.
    if (ImGui::InputInt(Label("Max particles", "maxparticles").c_str(), &maxParticles, 1, 100,
                        ImGuiInputTextFlags_EnterReturnsTrue)) {
        const std::int32_t n = PropertyEdit::ClampMaxParticles(maxParticles);
        if (n != ps.maxParticles) {
            ps.maxParticles = n;
            ps.setupArray();
            Edited(A::MaxParticles);
        }
    }
    int spawnCount = ps.spawnCount;
    if (ImGui::InputInt(Label("Spawn count when creating", "spawncount").c_str(), &spawnCount)) {
        ps.spawnCount = PropertyEdit::ClampSpawnCount(spawnCount);
        Edited(A::SpawnCount);
    }
    float delay = ps.spawnRate;
    if (ImGui::InputFloat(Label("Spawn delay", "spawndelay").c_str(), &delay, 0.01f, 0.1f, "%.3f")) {
        ps.spawnRate = PropertyEdit::ClampSpawnDelay(delay);
        Edited(A::SpawnDelay);
    }
    // The clamp affects only the preview label. The loop compares against the stored type, so
    // picking an entry when the stored value is out of range still writes it.
    const int type = std::clamp(ps.particleType, 0, 6);
    if (ImGui::BeginCombo(Label("Particle type", "particletype").c_str(), LL::ind("ParticleTypes[]", type).c_str())) {
        for (int i = 0; i <= 6; ++i)
            if (ImGui::Selectable((LL::ind("ParticleTypes[]", i) + "###ptype" + std::to_string(i)).c_str(), i == type) &&
                i != ps.particleType) {
                ps.particleType = i;
                // Changing the particle type rebuilds the particle array, as a new maximum does.
                ps.setupArray();
                Edited(A::ParticleType);
            }
        ImGui::EndCombo();
    }

    if (ImGui::CollapsingHeader(Label("General", "psgeneral").c_str())) {
        if (ImGui::Checkbox(Label("Update particles", "updateparticles").c_str(), &ps.updateEnabled))
            Edited(A::UpdateParticles);
        for (const FloatField& f : c_general)
            if (ImGui::DragFloat(Label(f.label, f.id).c_str(), &(ps.*f.member), 0.1f, 0, 0, "%.3f")) Edited(f.action);
        for (const VectorField& f : c_vectors)
            if (ImGui::DragFloat2(Label(f.label, f.id).c_str(), &(ps.*f.member).x, 0.1f, 0, 0, "%.3f")) Edited(f.action);
        // emitDuration is kept in integer microseconds and shown in seconds; 2.5 is stored as
        // 2500000. Negative drags are stored as 0, and this edit records no undo step.
        float createFor = static_cast<float>(ps.emitDuration) / 1e6f;
        if (ImGui::DragFloat(Label("Create for", "createfor").c_str(), &createFor, 0.1f, 0.f, 1e6f, "%.3f"))
            ps.emitDuration = static_cast<std::int64_t>(std::max(createFor, 0.f) * 1e6f);
        if (ImGui::ColorEdit4(Label("Start color", "startcolor").c_str(), &ps.startColor.x)) Edited(A::StartColor);
        if (ImGui::ColorEdit4(Label("End color", "endcolor").c_str(), &ps.endColor.x)) Edited(A::EndColor);
        for (const BoolField& f : c_switches)
            if (ImGui::Checkbox(Label(f.label, f.id).c_str(), &(ps.*f.member))) {
                if (f.action == A::NewestOnTop) ps.setupArray();
                Edited(f.action);
            }
    }
    if (ImGui::CollapsingHeader(Label("Events", "psevents").c_str())) {
        // The event settings are snapshotted before editing so RecordParticleEvents can make one
        // undo step for whatever ParticleEvents changes this frame.
        const PropertyBytes before = ParticleEventBytes(scene.level.objects, ps);
        ParticleEvents();
        RecordParticleEvents(before);
    }
    if (ImGui::CollapsingHeader(Label("Random", "psrandom").c_str())) {
        for (const FloatField& f : c_random) {
            ImGui::TextUnformatted("+- ");
            ImGui::SameLine();
            if (ImGui::DragFloat(Label(f.label, f.id).c_str(), &(ps.*f.member), 0.05f, 0.f, 1e6f, "%.3f",
                                 ImGuiSliderFlags_AlwaysClamp))
                Edited(f.action);
        }
        if (ImGui::Checkbox(Label("Use secondary colors", "usesecondary").c_str(), &ps.useSecondaryColors))
            Edited(A::UseSecondaryColors);
        if (ImGui::ColorEdit4(Label("Secondary start", "secondarystart").c_str(), &ps.secondaryStart.x))
            Edited(A::SecondaryStart);
        if (ImGui::ColorEdit4(Label("Secondary end", "secondaryend").c_str(), &ps.secondaryEnd.x))
            Edited(A::SecondaryEnd);
    }
    // One switch for all three event kinds.
    bool capture = ps.eventFlags != 0;
    if (ImGui::Checkbox(Label("Capture events", "captureevents").c_str(), &capture)) {
        // The snapshot is taken before the flags change, so the toggle is undoable like the other
        // event edits.
        const PropertyBytes before = ParticleEventBytes(scene.level.objects, ps);
        ps.eventFlags = capture ? 0x7 : 0;
        RecordParticleEvents(before);
    }
    ImGui::Separator();
}

void Properties::RecordParticleEvents(const PropertyBytes& before) {
    // The after-state is serialised the same way as the before-state, so the two compare byte for
    // byte.
    const PropertyBytes now = ParticleEventBytes(scene.level.objects, *object->particleSystem);
    // Without a change, no undo step is recorded.
    if (now == before) return;
    scene.undo.addModify(UndoStepType::ModifyObject, A::ParticleEvents, name, before);
    // The same-named object in referenceLevel, when it has a particle system, gets the new bytes
    // too. It is applied with no object map.
    const auto twin = scene.referenceLevel.objects.find(name);
    if (twin != scene.referenceLevel.objects.end() && twin->second.particleSystem)
        ApplyParticleEventBytes(nullptr, *twin->second.particleSystem, now);
}

void Properties::ParticleEvents() {
    PS& ps = *object->particleSystem;
    // There are three event kinds, e = 0, 1 and 2, each with its own switch bit and settings row.
    for (int e = 0; e < 3; ++e) {
        // Switch bit e records events of type 1 << e, which start the target of their own slot.
        const auto k = static_cast<std::size_t>(EventSlot(static_cast<ParticleSystemEvent::Type>(1 << e)));
        ImGui::PushID(e);
        bool on = ps.eventFlags & (1u << e);
        if (ImGui::Checkbox(LL::ind("particleEventNames[]", e).c_str(), &on))
            ps.eventFlags = static_cast<std::uint8_t>(on ? ps.eventFlags | (1u << e) : ps.eventFlags & ~(1u << e));
        if (on) {
            std::string current = LL::get().lookup("None");
            for (const auto& [n, o] : scene.level.objects)
                if (o.particleSystem && o.particleSystem.get() == ps.eventTargets[k]) current = n;
            if (ImGui::BeginCombo(Label("Target", "target").c_str(), current.c_str())) {
                for (auto& [n, o] : scene.level.objects)
                    if (o.particleSystem && &o != object && ImGui::Selectable(n.c_str(), o.particleSystem.get() == ps.eventTargets[k]))
                        ps.eventTargets[k] = o.particleSystem.get();
                ImGui::EndCombo();
            }
            ImGui::SameLine();
            // Remove clears only the target; the inherit switches keep their values.
            if (ImGui::Button(Label("Remove", "removetarget").c_str())) ps.eventTargets[k] = nullptr;
            ImGui::Checkbox(Label("Inherit position", "inheritposition").c_str(), &ps.inheritPosition[k]);
            ImGui::Checkbox(Label("Inherit color", "inheritcolor").c_str(), &ps.inheritColor[k]);
            ImGui::Checkbox(Label("Inherit lifetime", "inheritlifetime").c_str(), &ps.inheritLifetime[k]);
        }
        ImGui::PopID();
    }
}

} // namespace rux
