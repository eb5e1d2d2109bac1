#include "gl3d/GL.hpp"
#include "generator/RUXtyu.hpp"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <numeric>
#include <ostream>

namespace rux {

namespace {
// Stalled attempts in a row that end a job.
constexpr int c_stallLimit = 200;
// Beyond this edge a shape covering the whole image could overflow a 32-bit colour sum.
constexpr int c_maxSummedSize = 2896;
// Every this many fresh candidates one is placed anywhere rather than where the error is.
constexpr int c_uniformEvery = 4;
// The hill climb after the last generation: the best candidates it starts from when shapes
// are scored by rows (a runner-up often climbs higher than the winner; scored by pixels the
// extra climbs cost more than they bring), nudges per start in a batch, batches at most,
// failed batches in a row that end a start's climb.
constexpr int c_climbStarts = 4;
constexpr int c_nudgesPerRound = 40;
constexpr int c_refineRounds = 10;
constexpr int c_refineFailures = 2;
// Over a stack of placed shapes a climb costs little (scored from runs of the rows), and a
// start that does well beneath others is often far down the list: more starts climb.
constexpr int c_depthClimbStarts = 8;
// After each shape, at most this many placed shapes whose surroundings changed climb again
// among the others, in batches of this many nudges, at most this many batches.
constexpr int c_reshapes = 16;
constexpr int c_reshapeNudges = 40;
constexpr int c_reshapeRounds = 10;
// A video frame's shape is moved when more than this share of the pixels under it changed.
constexpr float c_moveAboveChange = 0.02f;

// Row scoring: below this alpha painting discards the shape; beyond this width a row's
// error sum could overflow 32 bits.
constexpr int c_minRowAlpha = 26;
constexpr unsigned c_maxRowWidth = 5000;
// Candidates' blocks in the row-scoring target: this many fragments wide, this many side by side.
constexpr unsigned c_blockWidth = 8;
// Each fragment sums this many rows, so a candidate takes fewer fragments and atomic adds.
constexpr unsigned c_rowsPerFragment = 4;
constexpr unsigned c_blocksAcross = 64;

sf::ContextSettings GeneratorContext() { return sf::ContextSettings(0, 0, 0, 4, 2); }

std::optional<sf::Color> UniformColour(const sf::Image& image) {
    const sf::Vector2u size = image.getSize();
    const sf::Color first = image.getPixel(0, 0);
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x)
            if (image.getPixel(x, y) != first)
                return std::nullopt;
    return first;
}
} // namespace

Tesslify::RUXtyu::Candidate::Candidate() { transformable.setOrigin({0.5f, 0.5f, 0.f}); }

Tesslify::RUXtyu::RUXtyu(bool exportPng, bool exportFrame, int evolutionCount, int generationCount,
                         sf::Vector2i rotationRange, bool constantRotation, bool constantSize,
                         std::optional<std::uint32_t> seed)
    : m_context(std::make_unique<sf::Context>(GeneratorContext(), 1, 1))
    , m_evolutionCount(evolutionCount)
    , m_survivors(evolutionCount / 10)
    , m_generationCount(generationCount)
    , m_minRotation(rotationRange.x)
    , m_maxRotation(constantRotation ? rotationRange.x : rotationRange.y)
    , m_constantRotation(constantRotation)
    , m_constantSize(constantSize)
    , m_exportPng(exportPng)
    , m_exportFrame(exportFrame)
    , m_random(seed ? *seed : static_cast<std::uint32_t>(std::time(nullptr))) {
    m_counters.create(std::size_t(tessly::c_countersPerShape) * std::max(evolutionCount, 1));
}

Tesslify::RUXtyu::~RUXtyu() {
    // The GL objects below are deleted in this context.
    m_context->setActive(true);
}

bool Tesslify::RUXtyu::Fail(const std::string& message) {
    sf::err() << message << std::endl;
    m_failed = true;
    m_finished = true;
    return false;
}

bool Tesslify::RUXtyu::Start(const std::string& targetPath, const std::string& outputPath, const sf::Image& shape,
                             int totalShapes, int minSize, int maxSize, unsigned saveFlags) {
    sf::Image target;
    if (!target.loadFromFile(targetPath)) {
        m_context->setActive(true);
        return Fail("Cannot load the target image " + targetPath + ".");
    }
    m_targetPath = targetPath;
    return Start(target, outputPath, shape, totalShapes, minSize, maxSize, saveFlags);
}

bool Tesslify::RUXtyu::Start(const sf::Image& targetImage, const std::string& outputPath, const sf::Image& shape,
                             int totalShapes, int minSize, int maxSize, unsigned saveFlags) {
    const Tesslify& shared = Tesslify::Get();
    const std::string scoringVertex = ScoringVertexSource();
    const std::string scoringFragment = ScoringFragmentSource();
    const std::string rowScoringVertex = RowScoringVertexSource();
    const std::string rowScoringFragment = RowScoringFragmentSource();

    m_context->setActive(true);
    // A job may be started again, for the next frame of a video: everything of the last
    // picture goes, the built shader programs stay.
    m_results.clear();
    m_placed.clear();
    m_shapesPlaced = 0;
    m_finished = m_failed = m_writeFailed = false;
    m_zeroStreak = 0;
    m_current = 0;
    m_rowScoring = m_stacking = false;
    m_carried = 0;
    m_unsettled.clear();
    m_queued.clear();
    m_reaches.clear();
    m_timings = Timings();
    m_outputPath = outputPath;
    m_totalShapes = totalShapes;
    m_minSize = minSize;
    m_maxSize = m_constantSize ? minSize : maxSize;
    m_saveFlags = saveFlags;

    if (m_evolutionCount < 10 || m_generationCount < 1 || m_totalShapes < 1 || m_minSize < 1 || m_maxSize < m_minSize)
        return Fail(
            "Tessly job not started: evolution count, generation count, shape count and shape sizes must be positive.");
    if (epoxy_gl_version() < 42)
        return Fail("Tessly not supported on your system since your OpenGL driver does not support version 4.2. "
                    "Check if updates are available.");

    sf::Image& target = m_target;
    target = targetImage;
    if (target.getSize().x == 0 || target.getSize().y == 0)
        return Fail("The target image is empty.");
    m_imageSize = target.getSize();
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    if (m_imageSize.x > unsigned(maxTexture) || m_imageSize.y > unsigned(maxTexture))
        return Fail("The target image is larger than this OpenGL driver's textures (" + std::to_string(maxTexture) +
                    " pixels a side).");
    if (shape.getSize().x == 0 || shape.getSize().y == 0)
        return Fail("The shape texture is empty.");

    // Frame records hold limited sizes and positions; past them the values would wrap.
    if (m_exportFrame) {
        if (m_imageSize.x > Tessly::c_maxFrameSide || m_imageSize.y > Tessly::c_maxFrameSide)
            return Fail(".tyu export needs a target image of at most 8191 x 8191 pixels.");
        const int limit = (saveFlags & 3) == 0 ? Tessly::c_maxFullRecordSize : Tessly::c_maxShortRecordSize;
        if (m_maxSize > limit) {
            sf::err() << "Max shape size lowered to " << limit << " so that it fits the .tyu file." << std::endl;
            m_maxSize = limit;
        }
    }
    if (std::uint64_t(m_imageSize.x) * m_imageSize.y > std::uint64_t(c_maxSummedSize) * c_maxSummedSize &&
        m_maxSize > c_maxSummedSize) {
        sf::err() << "Max shape size lowered to " << c_maxSummedSize << " so that colour sums stay exact." << std::endl;
        m_maxSize = c_maxSummedSize;
    }
    m_minSize = std::min(m_minSize, m_maxSize);

    const float w = float(m_imageSize.x), h = float(m_imageSize.y);
    gl3d::Transform3D ortho;
    ortho.Ortho(0.f, w, 0.f, h, -1.f, 1.f);
    m_projection = gl3d::Projection3D(ortho);
    m_projection.setViewport({0, 0, int(m_imageSize.x), int(m_imageSize.y)});

    gl3d::TextureSlot(0);
    m_targetImage.loadFromImage(target);
    m_currentImage.create(m_imageSize);
    m_scratchImage.create(m_imageSize);
    m_currentBuffer.attachTexture(m_currentImage);
    m_scratchBuffer.attachTexture(m_scratchImage);

    m_candidates[0].assign(m_evolutionCount, Candidate());
    m_candidates[1].assign(m_evolutionCount, Candidate());
    m_evaluationVertices.vertices().resize(std::size_t(6) * m_evolutionCount);
    m_evaluationVertices.setAttributes({0, 1});
    m_renderingVertices.vertices().clear();
    for (const sf::Vector2f& corner : shared.quad())
        m_renderingVertices.vertices().push_back({corner});
    m_renderingVertices.setAttributes({0});
    m_renderingVertices.update();

    m_shapeTexture.loadFromImage(shape);
    if (!m_programsBuilt &&
        (!m_scoringProgram.loadFromMemory(scoringVertex, gl3d::Shader3D::Vertex) ||
         !m_scoringProgram.loadFromMemory(scoringFragment, gl3d::Shader3D::Fragment) ||
         !m_renderingProgram.loadFromMemory(shared.renderingVertexSource(), gl3d::Shader3D::Vertex) ||
         !m_renderingProgram.loadFromMemory(shared.renderingFragmentSource(), gl3d::Shader3D::Fragment)))
        return Fail("Tessly job stopped: a shader program of the generator failed to build.");
    m_programsBuilt = true;

    gl3d::BindShader(&m_scoringProgram);
    m_scoringProgram.setUniform("sf_samplers[1]", 1);
    m_scoringProgram.setUniform("sf_samplers[2]", 2);
    gl3d::BindShader(nullptr);

    // A shape of one colour changes every pixel it covers alike, so a candidate can be scored
    // by its rows from running sums instead of by every pixel.
    const std::optional<sf::Color> uniform = UniformColour(shape);
    m_rowScoring = m_rowScoringAllowed && uniform && uniform->a >= c_minRowAlpha && m_imageSize.x <= c_maxRowWidth;
    if (m_rowScoring) {
        m_shapeWeight[0] = float(uniform->a) / 255.f * float(uniform->r) / 255.f;
        m_shapeWeight[1] = float(uniform->a) / 255.f * float(uniform->g) / 255.f;
        m_shapeWeight[2] = float(uniform->a) / 255.f * float(uniform->b) / 255.f;
        if (!m_rowProgramBuilt && (!m_rowScoringProgram.loadFromMemory(rowScoringVertex, gl3d::Shader3D::Vertex) ||
                                   !m_rowScoringProgram.loadFromMemory(rowScoringFragment, gl3d::Shader3D::Fragment)))
            return Fail("Tessly job stopped: a shader program of the generator failed to build.");
        m_rowProgramBuilt = true;
        const unsigned rowsPerBlockRow = c_blockWidth * c_rowsPerFragment;
        const sf::Vector2u scratch(c_blockWidth * c_blocksAcross,
                                   std::max(1u, (m_imageSize.y + rowsPerBlockRow - 1) / rowsPerBlockRow));
        m_rowScratchImage.create(scratch);
        m_rowScratchBuffer.attachTexture(m_rowScratchImage);
        m_rowSums.create(target.getPixelsPtr(), m_imageSize.x, m_imageSize.y, float(uniform->a) / 255.f, 3);
        m_stacking = uniform->a == 255;
        if (m_stacking)
            m_stack.reset(target.getPixelsPtr(), m_imageSize.x, m_imageSize.y, m_shapeWeight);
        gl3d::BindShader(&m_rowScoringProgram);
        m_rowScoringProgram.setUniform("u_rowSums", 3);
        m_rowScoringProgram.setUniform("u_width", int(m_imageSize.x));
        m_rowScoringProgram.setUniform("u_blockWidth", int(c_blockWidth));
        m_rowScoringProgram.setUniform("u_rowsPerFragment", int(c_rowsPerFragment));
        m_rowScoringProgram.setUniform("u_targetSize", sf::Vector2f(float(scratch.x), float(scratch.y)));
        gl3d::BindShader(nullptr);
        m_rowVertices.vertices().resize(std::size_t(6) * m_evolutionCount);
        m_rowVertices.setAttributes({0, 1, 2, 3, 4, 5});
    }
    gl3d::TextureSlot(1);
    gl3d::BindTexture(&m_targetImage);
    gl3d::TextureSlot(2);
    gl3d::BindTexture(&m_currentImage);
    gl3d::TextureSlot(0);

    m_counters.resetAndBind();

    m_currentBuffer.setProjection3D(m_projection);
    m_scratchBuffer.setProjection3D(m_projection);
    m_currentBuffer.clear(gl3d::ColorF(0, 0, 0, 1));
    m_errorMap.reset(target);
    m_gainMap.reset(target);
    m_sizes = tessly::SizeRange(m_minSize, m_maxSize);
    m_nudges.assign(std::min(m_evolutionCount, c_nudgesPerRound * c_climbStarts), Candidate());
    return true;
}

void Tesslify::RUXtyu::Reseed(std::uint32_t seed) { m_random.seed(seed); }

float Tesslify::RUXtyu::Random() { return float(m_random()) * (1.f / 4294967296.f); }

float Tesslify::RUXtyu::Angle(float r) const {
    return std::trunc(r * 512.f) * (float(m_maxRotation - m_minRotation) / 512.f) + float(m_minRotation);
}

template <std::size_t N>
std::array<sf::Vector2f, N> Tesslify::RUXtyu::Corners(const Candidate& candidate, const std::array<int, N>& corners) {
    // Painting draws into a framebuffer whose rows run opposite to the image's and mirrors the
    // shape back; what lands in the image, and what a frame file draws, is the shape turned by
    // the negative angle. The evaluation scores that same shape.
    const gl3d::Transformable3D& t = candidate.transformable;
    gl3d::Transform3D transform;
    transform.translate(t.getPosition())
        .rotate({0.f, 0.f, -t.getRotation().z})
        .scale(t.getScale())
        .translate(-t.getOrigin());
    std::array<sf::Vector2f, N> points;
    for (std::size_t i = 0; i < N; ++i) {
        const sf::Vector2f& c = Tesslify::Get().quad()[std::size_t(corners[i])];
        const sf::Vector3f p = transform.transformPoint({c.x, c.y, 0.f});
        points[i] = {p.x, p.y};
    }
    return points;
}

sf::Vector2f Tesslify::RUXtyu::EvaluationCorner(const Candidate& candidate, int corner) {
    return Corners(candidate, std::array<int, 1>{corner}).front();
}

float Tesslify::RUXtyu::TurnedBy(float angle, int steps) const {
    const float step = float(m_maxRotation - m_minRotation) / 512.f;
    if (step == 0.f)
        return angle;
    int index = int(std::lround((angle - float(m_minRotation)) / step)) + steps;
    // A full turn wraps around; any other range stops at its ends.
    if (m_maxRotation - m_minRotation == 360)
        index = ((index % 512) + 512) % 512;
    else
        index = std::clamp(index, 0, 511);
    return float(index) * step + float(m_minRotation);
}

float Tesslify::RUXtyu::Generate(int keep, Candidate* first) {
    const float bound = Draw(keep, first);
    BuildVertices(first, m_evolutionCount);
    return bound;
}

float Tesslify::RUXtyu::Draw(int keep, Candidate* first) {
    const float bound = m_sizes.bound();
    const float w = float(m_imageSize.x), h = float(m_imageSize.y);
    if (keep == 0) {
        // The gains are those of the picture as it is now, the same for the whole attempt.
        m_gainMap.refresh(m_errorMap);
        for (int i = 0; i < m_evolutionCount; ++i) {
            // Most candidates start where a shape of their size would remove the most error; a
            // few anywhere, so that no area is given up on for good.
            sf::Vector2f position;
            const float size = m_sizes.draw(Random());
            if (i % c_uniformEvery == 0)
                position = {std::trunc(Random() * w), std::trunc(Random() * h)};
            else {
                const float r = Random();
                const sf::Vector2i pixel = m_gainMap.sample(size, r, Random());
                position = {float(pixel.x), float(pixel.y)};
            }
            const float angle = Angle(Random());
            gl3d::Transformable3D& t = first[i].transformable;
            t.setPosition({position.x, position.y, 0.f});
            t.setRotation({0.f, 0.f, angle});
            t.setScale({size, size, 1.f});
        }
    }
    return bound;
}

void Tesslify::RUXtyu::BuildVertices(const Candidate* first, int count) {
    const float w = float(m_imageSize.x), h = float(m_imageSize.y);
    if (!m_rowScoring) {
        std::vector<EvaluationVertex>& vertices = m_evaluationVertices.vertices();
        for (int i = 0; i < count; ++i) {
            const auto corners = Corners(first[i], std::array<int, 6>{0, 1, 2, 3, 4, 5});
            for (int j = 0; j < 6; ++j) {
                const sf::Vector2f p = corners[std::size_t(j)];
                vertices[std::size_t(6) * i + j] = {p, {p.x / w, p.y / h}};
            }
        }
        m_evaluationVertices.update(std::size_t(6) * count);
        return;
    }
    const std::array<sf::Vector2f, 6>& quad = Tesslify::Get().quad();
    std::vector<RowVertex>& vertices = m_rowVertices.vertices();
    for (int i = 0; i < count; ++i) {
        RowVertex v;
        Square(first[i], v.centre, v.edgeA, v.edgeB);
        const float reach = std::abs(v.edgeA.y) + std::abs(v.edgeB.y);
        const float top = v.centre.y - reach, bottom = v.centre.y + reach;
        // Rows whose centre lies within the square's height.
        const float firstRow = std::clamp(std::ceil(top - 0.5f), 0.f, h);
        const float endRow = std::clamp(std::ceil(bottom - 0.5f), firstRow, h);
        const float blockHeight = std::ceil((endRow - firstRow) / float(c_blockWidth * c_rowsPerFragment));
        const sf::Vector2f origin(float((unsigned(i) % c_blocksAcross) * c_blockWidth), 0.f);
        v.origin = origin;
        v.rows = {firstRow, endRow};
        for (int j = 0; j < 6; ++j) {
            v.position = origin + sf::Vector2f(quad[j].x * float(c_blockWidth), quad[j].y * blockHeight);
            vertices[std::size_t(6) * i + j] = v;
        }
    }
    m_rowVertices.update(std::size_t(6) * count);
}

void Tesslify::RUXtyu::Evaluate(Candidate* first) { Evaluate(first, m_evolutionCount); }

void Tesslify::RUXtyu::Evaluate(Candidate* first, int count) {
    if (count <= 0)
        return;
    sf::Clock clock;
    m_counters.resetAndBind();
    // Only the counters matter; the scratch targets' pixels are never read.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (m_rowScoring)
        ScoreRows(count);
    else {
        // The counters' fixed-point scales follow the largest shape of this batch, so small
        // shapes are summed with more precision.
        const double imageArea = double(m_imageSize.x) * double(m_imageSize.y);
        double pixels = 1;
        for (int i = 0; i < count; ++i) {
            const double side = double(first[i].transformable.getScale().x) + 2.0;
            pixels = std::max(pixels, std::min(side * side, imageArea));
        }
        m_scales = tessly::ScalesFor(pixels);
        ScorePixels(count);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_timings.scorePass += Lap(clock);
    const std::vector<std::int32_t>& counters = m_counters.read();
    m_timings.readBack += Lap(clock);
    for (int i = 0; i < count; ++i) {
        const std::int32_t* c = &counters[std::size_t(tessly::c_countersPerShape) * i];
        const tessly::ShapeScore score = tessly::BestColour(m_rowScoring ? tessly::SumsFromRows(c, m_shapeWeight)
                                                                         : tessly::SumsFromPixels(c, m_scales));
        first[i].color = score.colour;
        first[i].score = score.gain;
    }
}

void Tesslify::RUXtyu::ScoreHere(Candidate* first, int count) {
    for (int i = 0; i < count; ++i) {
        sf::Vector2f centre, edgeA, edgeB;
        Square(first[i], centre, edgeA, edgeB);
        std::int32_t counters[tessly::c_countersPerShape] = {};
        m_rowSums.sumSquare(centre, edgeA, edgeB, counters);
        const tessly::ShapeScore score = tessly::BestColour(tessly::SumsFromRows(counters, m_shapeWeight));
        first[i].color = score.colour;
        first[i].score = score.gain;
    }
}

void Tesslify::RUXtyu::ScorePixels(int count) {
    gl3d::RenderStates3D states;
    states.blendMode = sf::BlendNone;
    states.texture = &m_shapeTexture;
    states.shader = &m_scoringProgram;
    gl3d::BindShader(&m_scoringProgram);
    m_scoringProgram.setUniform("u_scale", sf::Vector2f(m_scales.colour, m_scales.error));
    m_scratchBuffer.draw(&m_evaluationVertices, nullptr, unsigned(6 * count), sf::Triangles, states);
}

void Tesslify::RUXtyu::ScoreRows(int count) {
    gl3d::RenderStates3D states;
    states.blendMode = sf::BlendNone;
    states.shader = &m_rowScoringProgram;
    m_rowScratchBuffer.draw(&m_rowVertices, nullptr, unsigned(6 * count), sf::Triangles, states);
}

sf::Time Tesslify::RUXtyu::Lap(sf::Clock& clock) {
    if (!m_profiling)
        return sf::Time::Zero;
    glFinish();
    return clock.restart();
}

void Tesslify::RUXtyu::Vary(Candidate& candidate) {
    // Steps in proportion to the shape: a large shape moves far, a small one stays close.
    gl3d::Transformable3D& t = candidate.transformable;
    const float scale = t.getScale().x;
    const float reach = std::max(2.f, scale * 0.25f);
    const float dy = std::trunc((Random() - 0.5f) * 2.f * reach);
    const float dx = std::trunc((Random() - 0.5f) * 2.f * reach);
    const sf::Vector3f position = t.getPosition();
    t.setPosition({std::trunc(position.x) + dx, std::trunc(position.y) + dy, 0.f});
    float size = std::trunc(scale);
    if (!m_constantSize)
        size = std::trunc(scale + (Random() - 0.5f) * 2.f * std::max(1.5f, scale * 0.2f));
    if (!m_constantRotation)
        t.setRotation({0.f, 0.f, TurnedBy(t.getRotation().z, int(std::trunc((Random() - 0.5f) * 64.f)))});
    size = std::clamp(size, float(m_minSize), float(m_maxSize));
    t.setScale({size, size, 1.f});
}

void Tesslify::RUXtyu::Nudge(Candidate& candidate, int kind, float r) {
    // One small change of one property: a signed step of at least one unit.
    gl3d::Transformable3D& t = candidate.transformable;
    const float scale = t.getScale().x;
    const float v = (r - 0.5f) * 2.f;
    auto step = [v](float largest) {
        const float s = std::trunc(v * std::max(1.f, largest));
        return s != 0.f ? s : (v < 0.f ? -1.f : 1.f);
    };
    const sf::Vector3f position = t.getPosition();
    switch (kind) {
    case 0: t.setPosition({position.x + step(scale / 8.f), position.y, 0.f}); break;
    case 1: t.setPosition({position.x, position.y + step(scale / 8.f), 0.f}); break;
    case 2: {
        const float size = std::clamp(scale + step(scale / 8.f), float(m_minSize), float(m_maxSize));
        t.setScale({size, size, 1.f});
        break;
    }
    default: t.setRotation({0.f, 0.f, TurnedBy(t.getRotation().z, int(step(8.f)))}); break;
    }
}

void Tesslify::RUXtyu::Refine(Candidate& shape) {
    std::vector<Candidate> starts = {shape};
    Refine(starts);
    shape = starts.front();
}

void Tesslify::RUXtyu::Refine(std::vector<Candidate>& starts) {
    // A short hill climb from each start at once: every batch holds nudges of each start still
    // climbing, so one evaluation serves them all; a start keeps its best nudge only when it
    // scores higher and stops after a few batches in a row that bring nothing. Scored by rows,
    // a batch costs less summed here from the table than a GPU pass, whose fixed cost dominates
    // at this size; the starts are scored the same way, so that they compare alike.
    sf::Clock clock;
    if (m_rowScoring)
        ScoreHere(starts.data(), int(starts.size()));
    std::vector<int> kinds = {0, 1};
    if (!m_constantSize)
        kinds.push_back(2);
    if (!m_constantRotation)
        kinds.push_back(3);
    const int perStart = std::clamp(int(m_nudges.size()) / int(starts.size()), 1, c_nudgesPerRound);
    std::vector<int> failures(starts.size(), 0);
    for (int round = 0; round < c_refineRounds; ++round) {
        std::vector<int> climbing;
        for (int s = 0; s < int(starts.size()); ++s)
            if (failures[std::size_t(s)] < c_refineFailures)
                climbing.push_back(s);
        if (climbing.empty())
            break;
        int count = 0;
        for (const int s : climbing)
            for (int i = 0; i < perStart; ++i, ++count) {
                Candidate& nudge = m_nudges[std::size_t(count)];
                nudge = starts[std::size_t(s)];
                // Every other one changes all properties at once: moves along one property at
                // a time stop where only a joint move (shift and grow together) still gains.
                if (i % 2 == 1)
                    Vary(nudge);
                else
                    Nudge(nudge, kinds[std::size_t(i / 2) % kinds.size()], Random());
            }
        if (m_rowScoring)
            ScoreHere(m_nudges.data(), count);
        else {
            BuildVertices(m_nudges.data(), count);
            Evaluate(m_nudges.data(), count);
        }
        ++m_timings.refineRounds;
        for (int c = 0; c < int(climbing.size()); ++c) {
            const auto first = m_nudges.begin() + std::ptrdiff_t(c) * perStart;
            const auto best = std::max_element(
                first, first + perStart, [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
            Candidate& start = starts[std::size_t(climbing[std::size_t(c)])];
            int& failed = failures[std::size_t(climbing[std::size_t(c)])];
            if (best->score > start.score) {
                start = *best;
                failed = 0;
            } else
                ++failed;
        }
    }
    m_timings.refine += Lap(clock);
}

void Tesslify::RUXtyu::GenerationLoop() {
    const int n = m_evolutionCount;
    const int k = m_survivors;
    std::vector<Candidate> best;
    for (int g = 0; g < m_generationCount; ++g) {
        std::vector<Candidate>& current = m_candidates[m_current];
        std::vector<Candidate>& other = m_candidates[1 - m_current];
        sf::Clock clock;
        // Over a stack of placed shapes candidates are scored on the CPU, without vertices.
        if (m_stacking) {
            Draw(g == 0 ? 0 : k, current.data());
            ScoreAtDepth(current.data(), n);
        } else {
            Generate(g == 0 ? 0 : k, current.data());
            m_timings.upload += Lap(clock);
            Evaluate(current.data());
        }
        ++m_timings.generations;

        // Best first; among equal scores the later candidate first.
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return current[a].score != current[b].score ? current[a].score > current[b].score : a > b;
        });

        if (g == m_generationCount - 1) {
            const int starts = m_stacking ? c_depthClimbStarts : m_rowScoring ? c_climbStarts : 1;
            for (int j = 0; j < std::min(n, starts); ++j)
                if (j == 0 || current[order[j]].score > 0)
                    best.push_back(current[order[j]]);
            current.assign(n, Candidate());
            m_current = 1 - m_current;
            break;
        }
        for (int j = 0; j < k; ++j)
            other[j] = current[order[j]];
        current.assign(n, Candidate());
        for (int j = 0; j < k; ++j)
            for (int c = 1; c < n / k; ++c) {
                Candidate& slot = other[k * c + j];
                slot = other[j];
                Vary(slot);
            }
        m_current = 1 - m_current;
    }

    // Attempts without a gain count towards the stall stop, negative ones included, so a job
    // that cannot improve its image still ends.
    if (best.empty() || best.front().score <= 0) {
        ++m_zeroStreak;
        return;
    }
    if (m_stacking) {
        // Each start climbs scored at its best depth, where it would be placed.
        sf::Clock clock;
        auto gain = [this](const Candidate& candidate) { return std::optional(Depth(candidate).gain); };
        for (Candidate& start : best)
            start.score = Climb(start, start.score, gain);
        m_timings.refine += Lap(clock);
    } else
        Refine(best);
    Candidate winner = best.front();
    for (const Candidate& start : best)
        if (start.score > winner.score)
            winner = start;
    m_zeroStreak = 0;
    int placedAt = m_stacking ? PlaceBeneath(winner) : -1;
    if (placedAt < 0) {
        // Its colour for all the pixels it covers on top.
        if (m_stacking)
            ScoreHere(&winner, 1);
        Place(winner);
        placedAt = int(m_placed.size()) - 1;
    }
    // Shapes carried over from a video's previous frame keep their places, so still parts of
    // the picture stay still. The others climb again once what lies around them has changed:
    // a shape that others partly hide, uncover or border afresh often does better elsewhere.
    sf::Clock clock;
    if (m_stacking) {
        Unsettle(Bounds(m_placed[std::size_t(placedAt)]), placedAt);
        for (int i = 0; i < c_reshapes && !m_unsettled.empty(); ++i) {
            const int index = m_unsettled.front();
            m_unsettled.pop_front();
            m_queued[std::size_t(index)] = false;
            const sf::IntRect before = Bounds(m_placed[std::size_t(index)]);
            if (Reshape(index)) {
                Unsettle(before, index);
                Unsettle(Bounds(m_placed[std::size_t(index)]), index);
            }
        }
    }
    m_timings.reshape += Lap(clock);
}

void Tesslify::RUXtyu::Place(Candidate winner, bool refresh) {
    const Candidate evaluated = winner;
    m_placed.push_back(evaluated);
    m_reaches.push_back(Reach(evaluated));
    m_queued.push_back(false);
    gl3d::Transformable3D& t = winner.transformable;
    const sf::Vector3f position = t.getPosition();
    const float h = float(m_imageSize.y);
    t.setPosition({position.x, h - position.y, 0.f});
    t.scale({1.f, -1.f, 1.f});

    gl3d::RenderStates3D states;
    states.blendMode = sf::BlendAlpha;
    states.texture = &m_shapeTexture;
    states.shader = &m_renderingProgram;
    states.transform = t.getTransform();
    gl3d::BindShader(&m_renderingProgram);
    m_renderingProgram.setUniform("u_col", winner.color);
    m_currentBuffer.draw(&m_renderingVertices, nullptr, 6, sf::Triangles, states);

    if (m_stacking) {
        sf::Vector2f centre, edgeA, edgeB;
        Square(evaluated, centre, edgeA, edgeB);
        m_stack.add(centre, edgeA, edgeB, winner.color);
    }
    m_sizes.record(int(std::trunc(evaluated.transformable.getScale().x)));

    ++m_shapesPlaced;
    m_results.push_back(Record(evaluated));
    if (refresh)
        RefreshCurrentImage(evaluated);
}

Tessly::Object Tesslify::RUXtyu::Record(const Candidate& shape) const {
    const gl3d::Transformable3D& t = shape.transformable;
    Tessly::Object record;
    record.x = static_cast<sf::Int32>(std::trunc(t.getPosition().x));
    record.y = static_cast<sf::Int32>(std::trunc(float(m_imageSize.y) - t.getPosition().y));
    record.rotation = static_cast<sf::Int16>(std::trunc(t.getRotation().z / 0.703125f));
    record.size = static_cast<sf::Int16>(std::trunc(t.getScale().x));
    record.color = shape.color;
    return record;
}

void Tesslify::RUXtyu::Square(const Candidate& shape, sf::Vector2f& centre, sf::Vector2f& edgeA,
                              sf::Vector2f& edgeB) const {
    // Corners 0, 1, 2 and 4 of the unit quad are (0, 0), (1, 0), (1, 1) and (0, 1).
    const auto [c0, c1, c2, c3] = Corners(shape, std::array<int, 4>{0, 1, 2, 4});
    centre = (c0 + c2) * 0.5f;
    edgeA = (c1 - c0) * 0.5f;
    edgeB = (c3 - c0) * 0.5f;
}

sf::IntRect Tesslify::RUXtyu::Bounds(const Candidate& shape) const {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const sf::Vector2f& p : Corners(shape, std::array<int, 6>{0, 1, 2, 3, 4, 5})) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    const int x0 = int(std::floor(left)) - 1, y0 = int(std::floor(top)) - 1;
    return {x0, y0, int(std::ceil(right)) + 1 - x0, int(std::ceil(bottom)) + 1 - y0};
}

void Tesslify::RUXtyu::RefreshCurrentImage(const Candidate& placed) {
    const sf::IntRect box = Bounds(placed);
    RefreshRows(box.top, box.top + box.height);
}

void Tesslify::RUXtyu::RefreshRows(int top, int bottom) {
    // Reads back only the rows the new shapes can have touched, whole, as the row sums need
    // them. The current image's texture rows are the image's rows, top first.
    sf::Clock clock;
    const int y0 = std::max(0, top);
    const int y1 = std::min(int(m_imageSize.y), bottom);
    if (y0 >= y1)
        return;
    const int width = int(m_imageSize.x);
    m_readBack.resize(std::size_t(width) * (y1 - y0) * 4);
    gl3d::BindFrameBuffer(&m_currentBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, y0, width, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, m_readBack.data());
    if (m_stacking) {
        m_stack.setRows(unsigned(y0), unsigned(y1 - y0), m_readBack.data());
        Repaint(y0, y1);
    } else {
        m_errorMap.update({0, y0, width, y1 - y0}, m_readBack.data());
        if (m_rowScoring)
            m_rowSums.update(unsigned(y0), unsigned(y1 - y0), m_readBack.data());
    }
    m_timings.imageRefresh += Lap(clock);
}

void Tesslify::RUXtyu::Repaint(int top, int bottom) {
    // The shapes the last changes partly hid or uncovered take the colour of what now shows of
    // them; every row the stack repainted goes back into the current image.
    for (const tessly::ShapeStack::Recolour& change : m_stack.refit(top, bottom)) {
        m_placed[std::size_t(change.index)].color = change.colour;
        m_results[std::size_t(change.index)].color = change.colour;
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, int(m_imageSize.y));
    if (top >= bottom)
        return;
    gl3d::TextureSlot(2);
    gl3d::BindTexture(&m_currentImage);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, GLsizei(m_imageSize.x), bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                    m_stack.row(unsigned(top)));
    gl3d::TextureSlot(0);
    const int width = int(m_imageSize.x);
    m_errorMap.update({0, top, width, bottom - top}, m_stack.row(unsigned(top)));
    m_rowSums.update(unsigned(top), unsigned(bottom - top), m_stack.row(unsigned(top)));
}

void Tesslify::RUXtyu::Unsettle(const sf::IntRect& area, int except) {
    for (int i = m_carried; i < int(m_placed.size()); ++i)
        if (i != except && !m_queued[std::size_t(i)] && m_reaches[std::size_t(i)].intersects(area)) {
            m_queued[std::size_t(i)] = true;
            m_unsettled.push_back(i);
        }
}

sf::IntRect Tesslify::RUXtyu::Reach(const Candidate& shape) const {
    // Where a placed shape's climb scores it: its box and as far around as a climb moves it.
    const sf::IntRect box = Bounds(shape);
    const int reach = int(std::max(8.f, shape.transformable.getScale().x * 0.75f));
    return {box.left - reach, box.top - reach, box.width + 2 * reach, box.height + 2 * reach};
}

bool Tesslify::RUXtyu::Reshape(int index) {
    // A hill climb of a placed shape among the others: moved, resized or turned where that
    // lowers the error of the whole picture, scored on the CPU from what shows around it.
    Candidate moved = m_placed[std::size_t(index)];
    const sf::IntRect area = m_reaches[std::size_t(index)];
    m_stack.lift(index, area.left, area.top, area.left + area.width, area.top + area.height);
    auto gain = [this](const Candidate& candidate) {
        sf::Vector2f centre, edgeA, edgeB;
        Square(candidate, centre, edgeA, edgeB);
        return m_stack.gainAt(centre, edgeA, edgeB);
    };
    const std::optional<std::int64_t> start = gain(moved);
    if (!start || Climb(moved, *start, gain) <= *start)
        return false;
    sf::Vector2f centre, edgeA, edgeB;
    Square(moved, centre, edgeA, edgeB);
    int top = int(m_imageSize.y), bottom = 0;
    m_stack.move(centre, edgeA, edgeB, top, bottom);
    m_placed[std::size_t(index)].transformable = moved.transformable;
    m_reaches[std::size_t(index)] = Reach(moved);
    m_results[std::size_t(index)] = Record(m_placed[std::size_t(index)]);
    Repaint(top, bottom);
    return true;
}

std::int64_t Tesslify::RUXtyu::Climb(Candidate& shape, std::int64_t start,
                                     const std::function<std::optional<std::int64_t>(const Candidate&)>& gain) {
    std::vector<int> kinds = {0, 1};
    if (!m_constantSize)
        kinds.push_back(2);
    if (!m_constantRotation)
        kinds.push_back(3);
    std::int64_t best = start;
    int failures = 0;
    for (int round = 0; round < c_reshapeRounds && failures < c_refineFailures; ++round) {
        Candidate roundBest = shape;
        std::int64_t roundGain = best;
        for (int i = 0; i < c_reshapeNudges; ++i) {
            Candidate nudge = shape;
            if (i % 2 == 1)
                Vary(nudge);
            else
                Nudge(nudge, kinds[std::size_t(i / 2) % kinds.size()], Random());
            const std::optional<std::int64_t> g = gain(nudge);
            if (g && *g > roundGain)
                roundGain = *g, roundBest = nudge;
        }
        if (roundGain > best)
            best = roundGain, shape = roundBest, failures = 0;
        else
            ++failures;
    }
    return best;
}

tessly::ShapeStack::Depth Tesslify::RUXtyu::Depth(const Candidate& candidate) {
    sf::Vector2f centre, edgeA, edgeB;
    Square(candidate, centre, edgeA, edgeB);
    return m_stack.bestDepth(centre, edgeA, edgeB, m_carried);
}

void Tesslify::RUXtyu::ScoreAtDepth(Candidate* first, int count) {
    sf::Clock clock;
    for (int i = 0; i < count; ++i)
        first[i].score = Depth(first[i]).gain;
    m_timings.scorePass += Lap(clock);
}

int Tesslify::RUXtyu::PlaceBeneath(const Candidate& shape) {
    // A shape put beneath others shows only around them: it can fill what they leave wrong
    // without covering what they got right.
    const tessly::ShapeStack::Depth best = Depth(shape);
    if (best.index >= m_stack.size() || best.gain <= 0)
        return -1;

    const int index = best.index;
    m_placed.insert(m_placed.begin() + index, shape);
    m_reaches.insert(m_reaches.begin() + index, Reach(shape));
    m_queued.insert(m_queued.begin() + index, false);
    for (int& queued : m_unsettled)
        if (queued >= index)
            ++queued;
    sf::Vector2f centre, edgeA, edgeB;
    Square(shape, centre, edgeA, edgeB);
    int top = int(m_imageSize.y), bottom = 0;
    m_placed[std::size_t(index)].color = m_stack.insert(index, centre, edgeA, edgeB, top, bottom);
    m_sizes.record(int(std::trunc(shape.transformable.getScale().x)));
    ++m_shapesPlaced;
    m_results.insert(m_results.begin() + index, Record(m_placed[std::size_t(index)]));
    Repaint(top, bottom);
    return index;
}

bool Tesslify::RUXtyu::Update(bool save) {
    if (m_finished)
        return true;
    m_context->setActive(true);
    if (m_shapesPlaced < m_totalShapes)
        GenerationLoop();
    if (m_shapesPlaced != m_totalShapes && m_zeroStreak < c_stallLimit && !save)
        return false;
    m_finished = true;
    WriteOutput();
    return true;
}

void Tesslify::RUXtyu::Carry(const std::vector<Candidate>& previous, const tessly::ChangeMap& changes) {
    if (m_finished)
        return;
    m_context->setActive(true);
    std::vector<Candidate> moving;
    int top = int(m_imageSize.y), bottom = 0;
    for (const Candidate& shape : previous) {
        if (m_shapesPlaced >= m_totalShapes)
            break;
        const sf::IntRect box = Bounds(shape);
        if (changes.fraction(box) > c_moveAboveChange) {
            moving.push_back(shape);
            continue;
        }
        Place(shape, false);
        top = std::min(top, box.top), bottom = std::max(bottom, box.top + box.height);
    }
    RefreshRows(top, bottom);
    for (Candidate& shape : moving) {
        if (m_shapesPlaced >= m_totalShapes)
            break;
        BuildVertices(&shape, 1);
        Evaluate(&shape, 1);
        Refine(shape);
        if (shape.score > 0)
            Place(shape);
    }
    m_carried = m_shapesPlaced;
    // Nothing changed: searching on would only stir a still picture.
    if (changes.changed() == 0)
        m_totalShapes = std::min(m_totalShapes, std::max(m_shapesPlaced, 1));
}

void Tesslify::RUXtyu::WriteOutput() {
    if (m_exportPng) {
        sf::Image image;
        m_currentImage.copyToImage(image);
        image.flipVertically();
        if (!image.saveToFile(m_outputPath + ".png"))
            m_writeFailed = true;
    }
    if (m_exportFrame && !Tessly::Save(m_results, m_imageSize, m_outputPath + ".tyu", m_saveFlags)) {
        sf::err() << "Failed to write " << m_outputPath << ".tyu" << std::endl;
        m_writeFailed = true;
    }
}

} // namespace rux
