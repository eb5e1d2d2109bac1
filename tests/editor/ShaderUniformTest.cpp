// Shaders attached to objects: uniform data sized to the shader, values fed to the program,
// files changed on disk picked up, and compile failures reported without losing the object.
#include "SceneFixture.hpp"

#include "env/Global.hpp"

#include <SFML/Window/Context.hpp>
#include <epoxy/gl.h>

#include <cstring>

namespace {

using rux::ObjectType;
using rux_test::SceneTest;
using rux_test::UndoExact;
using rux_test::WriteText;

// Two value uniforms, a float and a vec3, plus a sampler. The tests expect 16 bytes of uniform
// data: 4 for amount and 12 for tint, with the sampler taking none.
const char* const tintSource =
    "uniform float amount;\nuniform vec3 tint;\nuniform sampler2D texture;\n"
    "void main() { gl_FragColor = vec4(tint * amount, 1.0) + texture2D(texture, gl_TexCoord[0].xy); }\n";

class ShaderTest : public SceneTest {
protected:
    // Before each test, writes tint.frag into the project folder and registers it as a
    // fragment-shader asset. Automatic reloads of shaders and textures are switched on in the
    // process-wide Global settings, which CheckExternalChanges reads.
    void SetUp() override {
        SceneTest::SetUp();
        WriteText(Path("shaders/tint.frag"), tintSource);
        ASSERT_TRUE(scene.AddAsset("shaders/tint.frag", ObjectType::FragmentShader));
        rux::Global::Get().autoUpdateShaders = rux::Global::Get().autoUpdateTextures = true;
    }
    std::filesystem::path Path(const std::string& key) { return std::filesystem::path(rux_test::ProjectFolder()) / key; }
    const rux::Level::AssetObject* tint() { return &scene.level.assets.at("shaders/tint.frag"); }

    // A change the watcher cannot miss, whatever the file system's time resolution.
    void Touch(const std::string& key, int seconds) {
        const auto p = Path(key);
        std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(seconds));
    }

    // Reads a uniform straight back from GL: binds the program, looks up the location and fills
    // count floats. The vector starts at -1, so a uniform GL does not report (location -1) shows
    // as -1 values rather than stale data.
    static std::vector<float> UniformValue(const sf::Shader& shader, const char* name, int count) {
        // Reading back needs a context current on this thread, whatever ran before.
        sf::Context context;
        sf::Shader::bind(&shader);
        const GLuint program = shader.getNativeHandle();
        const GLint at = glGetUniformLocation(program, name);
        std::vector<float> v(static_cast<std::size_t>(count), -1.f);
        if (at >= 0) glGetUniformfv(program, at, v.data());
        sf::Shader::bind(nullptr);
        return v;
    }

    // Copies floats as raw 4-byte values into the uniform byte buffer at a byte offset. A failing
    // ASSERT returns from this helper before the copy and marks the test failed.
    static void PutFloats(std::vector<std::uint8_t>& data, std::size_t offset, std::vector<float> values) {
        ASSERT_LE(offset + values.size() * 4, data.size());
        std::memcpy(data.data() + offset, values.data(), values.size() * 4);
    }
};

TEST_F(ShaderTest, AttachSizesDataAndUndoRestoresIt) {
    AddSprite("A");
    const std::string image = rux_test::SceneImage(scene);
    // UndoExact records the scene at this point, so UndoAllAndCompare can check that undoing every
    // step restores it exactly.
    UndoExact exact(scene);
    ASSERT_TRUE(scene.AttachShader("A", tint(), ObjectType::FragmentShader));
    const rux::Level::Object& a = scene.level.objects.at("A");
    EXPECT_EQ(a.fragmentUniformData, std::vector<std::uint8_t>(16, 0)) << "amount and tint, zero; the sampler is not a value";
    ASSERT_TRUE(a.shader);
    EXPECT_NE(a.shader->getNativeHandle(), 0u);
    EXPECT_TRUE(rux_test::ReferenceInStep(scene));
    // Attaching a texture asset as a fragment shader is refused.
    EXPECT_FALSE(scene.AttachShader("A", &scene.level.assets.at("tex.png"), ObjectType::FragmentShader));
    EXPECT_TRUE(exact.UndoAllAndCompare());
    EXPECT_FALSE(scene.level.objects.at("A").shader);
}

// Stored data shorter than the shader's 16 bytes is padded with zeros while its first bytes keep
// their values. The level and the reference copy are fitted alike.
TEST_F(ShaderTest, ShortStoredDataIsFittedOnDetection) {
    rux::Level::Object& a = AddSprite("A");
    a.fragmentShader = tint();
    a.fragmentUniformData = {1, 2, 3};
    // MirrorToReference copies A into the fixture's reference level, which detection must fit the
    // same way.
    scene.MirrorToReference("A");
    // As after reading a level: no text kept, no list known yet.
    scene.level.assets.at("shaders/tint.frag").source.clear();
    *scene.level.assets.at("shaders/tint.frag").uniforms = {};
    scene.DetectUniformsAll();
    EXPECT_EQ(tint()->uniforms->names, (std::vector<std::string>{"amount", "tint"}));
    std::vector<std::uint8_t> expected(16, 0);
    expected[0] = 1, expected[1] = 2, expected[2] = 3;
    EXPECT_EQ(a.fragmentUniformData, expected);
    EXPECT_EQ(reference.objects.at("A").fragmentUniformData, expected);
}

// With neither kept text nor a file on disk, detection has nothing to read, so A's three stored
// bytes stay as they were.
TEST_F(ShaderTest, NoSourceAnywhereLeavesTheStoredValues) {
    rux::Level::Object& a = AddSprite("A");
    a.fragmentShader = tint();
    a.fragmentUniformData = {1, 2, 3};
    scene.MirrorToReference("A");
    scene.level.assets.at("shaders/tint.frag").source.clear();
    std::filesystem::remove(Path("shaders/tint.frag"));
    scene.DetectUniformsAll();
    EXPECT_EQ(a.fragmentUniformData, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(ShaderTest, ApplyUniformsFeedsEditedValues) {
    AddSprite("A");
    ASSERT_TRUE(scene.AttachShader("A", tint(), ObjectType::FragmentShader));
    rux::Level::Object& a = scene.level.objects.at("A");
    // Bytes 0..3 hold amount and bytes 4..15 hold tint, in declaration order. ApplyUniforms passes
    // them to the program, and they are read back through GL.
    PutFloats(a.fragmentUniformData, 0, {0.5f});
    PutFloats(a.fragmentUniformData, 4, {0.25f, 0.5f, 0.75f});
    rux::Level::ApplyUniforms(a);
    EXPECT_EQ(UniformValue(*a.shader, "amount", 1), std::vector<float>{0.5f});
    EXPECT_EQ(UniformValue(*a.shader, "tint", 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
}

TEST_F(ShaderTest, ChangedFileIsReadDetectedAndValuesFollowTheirNames) {
    AddSprite("A");
    ASSERT_TRUE(scene.AttachShader("A", tint(), ObjectType::FragmentShader));
    rux::Level::Object& a = scene.level.objects.at("A");
    // Tint is set to (0.25, 0.5, 0.75). The rewrite below puts tint first, adds a time uniform and
    // moves amount last. The data then becomes 20 bytes: tint at 0..11, time at 12..15 and amount
    // at 16..19, with tint's values moved to its new offset.
    PutFloats(a.fragmentUniformData, 4, {0.25f, 0.5f, 0.75f});
    scene.MirrorToReference("A");
    EXPECT_EQ(scene.CheckExternalChanges(100.0), 0) << "first look only remembers";

    WriteText(Path("shaders/tint.frag"),
              "uniform vec3 tint;\nuniform float time;\nuniform float amount;\n"
              "void main() { gl_FragColor = vec4(tint * amount * time, 1.0); }\n");
    Touch("shaders/tint.frag", 5);
    // The touched file counts as one reload.
    EXPECT_EQ(scene.CheckExternalChanges(101.0), 1);
    const rux::Level::Uniforms& u = *tint()->uniforms;
    EXPECT_EQ(u.names, (std::vector<std::string>{"tint", "time", "amount"}));
    ASSERT_EQ(a.fragmentUniformData.size(), 20u);
    float tintNow[3];
    std::memcpy(tintNow, a.fragmentUniformData.data(), 12);
    EXPECT_EQ(tintNow[1], 0.5f) << "the tint kept its value at its new offset";
    EXPECT_EQ(UniformValue(*a.shader, "tint", 3), (std::vector<float>{0.25f, 0.5f, 0.75f})) << "recompiled and fed";
    EXPECT_TRUE(rux_test::ReferenceInStep(scene));

    // SetShaderTime feeds the time uniform to shaders that declare it.
    scene.SetShaderTime(2.5f);
    EXPECT_EQ(UniformValue(*a.shader, "time", 1), std::vector<float>{2.5f});
    EXPECT_EQ(scene.CheckExternalChanges(102.0), 0) << "an unchanged file is not read again";
}

TEST_F(ShaderTest, CompileFailureKeepsProgramAndSourceAndReportsTheLog) {
    AddSprite("A");
    ASSERT_TRUE(scene.AttachShader("A", tint(), ObjectType::FragmentShader));
    const rux::Level::Object& a = scene.level.objects.at("A");
    const unsigned program = a.shader->getNativeHandle();
    scene.state.errorText.clear();
    // Records current file times so that the broken rewrite below shows up as a change.
    scene.CheckExternalChanges(10.0);
    WriteText(Path("shaders/tint.frag"), "void main() { this is not glsl }\n");
    Touch("shaders/tint.frag", 7);
    // ErrCapture holds back error output from the failed compile. The broken file counts as no
    // reload, and the asset keeps its last good source and its two-entry uniform list.
    rux_test::ErrCapture quiet;
    EXPECT_EQ(scene.CheckExternalChanges(11.0), 0);
    EXPECT_NE(scene.state.errorText.find("shaders/tint.frag"), std::string::npos) << scene.state.errorText;
    EXPECT_EQ(tint()->source, tintSource);
    EXPECT_EQ(tint()->uniforms->names.size(), 2u);

    scene.state.errorText.clear();
    // Forcing a reload compiles the broken file again. The error reports the failure, while A
    // keeps the program handle it had before.
    scene.ReloadShader(scene.level.objects.at("A"));
    EXPECT_NE(scene.state.errorText.find("failed to compile"), std::string::npos);
    ASSERT_TRUE(a.shader);
    EXPECT_EQ(a.shader->getNativeHandle(), program) << "the working program stays";
}

TEST_F(ShaderTest, ChangedTextureReloadedUnchangedNot) {
    const auto& t = scene.level.assets.at("tex.png");
    ASSERT_EQ(t.texture->getSize(), sf::Vector2u(32, 16));
    // The first two checks only record times and find no change. The file is then replaced by a
    // 4×4 image.
    EXPECT_EQ(scene.CheckExternalChanges(50.0), 0);
    EXPECT_EQ(scene.CheckExternalChanges(51.0), 0);
    sf::Image image;
    image.create(4, 4, sf::Color::Green);
    ASSERT_TRUE(image.saveToFile(Path("tex.png").string()));
    Touch("tex.png", 9);

    rux::Global::Get().autoUpdateTextures = false;
    EXPECT_EQ(scene.CheckExternalChanges(52.0), 0) << "switched off";
    EXPECT_EQ(t.texture->getSize(), sf::Vector2u(32, 16));
    rux::Global::Get().autoUpdateTextures = true;
    // The earlier change is left unapplied after auto-update is turned back on, so only the fresh
    // touch below makes the texture reload.
    EXPECT_EQ(scene.CheckExternalChanges(53.0), 0) << "turning it on again does not reload the old change";
    Touch("tex.png", 11);
    EXPECT_EQ(scene.CheckExternalChanges(54.0), 1);
    EXPECT_EQ(t.texture->getSize(), sf::Vector2u(4, 4));
    EXPECT_EQ(scene.CheckExternalChanges(55.0), 0);
    // Writes a 32×16 image back over tex.png, the size this test found at its start.
    image.create(32, 16, sf::Color::Red);
    image.saveToFile(Path("tex.png").string());
}

} // namespace

// What keeps the editor drawing without input: a visible shader reading "time" while shader
// animation is on, or a visible particle system being updated; anything else lets it rest.
TEST_F(ShaderTest, TheLevelAnimatesOnlyWhileTimeOrParticlesMoveIt) {
    AddSprite("A");
    ASSERT_TRUE(scene.AttachShader("A", tint(), ObjectType::FragmentShader));
    // tint declares no time uniform, so its shader alone does not animate.
    EXPECT_FALSE(scene.Animating()) << "a shader without time";
    WriteText(Path("shaders/clock.frag"), "uniform float time;\nvoid main() { gl_FragColor = vec4(time); }\n");
    ASSERT_TRUE(scene.AddAsset("shaders/clock.frag", ObjectType::FragmentShader));
    AddSprite("B");
    ASSERT_TRUE(scene.AttachShader("B", &scene.level.assets.at("shaders/clock.frag"), ObjectType::FragmentShader));
    ASSERT_TRUE(scene.AddObjectNoTextures("P", ObjectType::ParticleSystem));
    rux::Level::Object& b = scene.level.objects.at("B");
    rux::ParticleSystem& p = *scene.level.objects.at("P").particleSystem;

    // Each row sets the two scene switches, B's visibility, P's own update flag and the expected
    // result. Row 4 gives false because the visible clock needs animateShaders and P is switched
    // off. Row 6 gives false because updateParticles is off even though P is on.
    const struct {
        bool animateShaders, updateParticles, clockVisible, particlesOn;
        bool animating;
    } cases[] = {
        {true, true, true, true, true},     {true, false, true, false, true},  {false, true, true, true, true},
        {false, true, true, false, false},  {true, true, false, false, false}, {false, false, true, true, false},
    };
    for (const auto& c : cases) {
        scene.state.animateShaders = c.animateShaders;
        scene.state.updateParticles = c.updateParticles;
        b.visible = c.clockVisible;
        p.updateEnabled = c.particlesOn;
        EXPECT_EQ(scene.Animating(), c.animating) << c.animateShaders << c.updateParticles << c.clockVisible
                                                  << c.particlesOn;
    }
}
