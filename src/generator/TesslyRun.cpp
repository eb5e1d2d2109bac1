/*
 * Runs one conversion on the main thread. Start checks the settings, then starts either one job
 * for a single image or the main job on the first existing image of a numbered series. Step is
 * called each frame. It advances the main job within a time budget and starts the next series
 * image when one ends. At most once per workerInterval it also collects finished worker threads
 * and launches one new worker into an empty slot. NextInput is the one cursor that the main job
 * and the workers both draw from, so each existing image is taken once. Stop drops the main job
 * and moves live workers to m_retired, and CollectRetired releases them once they have finished.
 */
#include "generator/TesslyRun.hpp"

#include "generator/RUXtyu.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace rux::tessly {

namespace {
// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The shape, sizes and save flags are not set here; each caller passes them to the job's Start.
std::unique_ptr<Tesslify::RUXtyu> MakeJob(const JobSettings& s) {
    return std::make_unique<Tesslify::RUXtyu>(s.exportPng, s.exportFrame, s.evolutionCount, s.generationCount,
                                              s.rotation, s.constantRotation, s.constantSize);
}
} // namespace

// For example, 7 with zeros becomes "0007". 12345 stays "12345" because only texts shorter than
// four characters are padded. Without zeros, 7 stays "7".
std::string SeriesNumber(int number, bool addZeros) {
    std::string text = std::to_string(number);
    if (addZeros && text.size() < 4)
        text.insert(0, 4 - text.size(), '0');
    return text;
}

std::string SeriesPath(const std::string& pattern, const std::string& text) {
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos)
        return pattern;
    return pattern.substr(0, star) + text + pattern.substr(star + 1);
}

Run::Run() = default;

Run::~Run() {
    // Every worker is asked first, so they end side by side; their destructors join.
    for (auto& worker : m_slots)
        if (worker)
            worker->RequestStop();
    for (auto& worker : m_retired)
        worker->RequestStop();
}

// The checks run in order and the first one that fails sets why. No member changes until every
// check has passed.
bool Run::Start(const Settings& settings, std::shared_ptr<const sf::Image> shape, std::string& why) {
    if (m_processing)
        return why = "A conversion is still running.", false;
    if (!settings.job.exportPng && !settings.job.exportFrame)
        return why = "Neither .png nor .tyu export is chosen.", false;
    if (!shape || shape->getSize().x == 0 || shape->getSize().y == 0)
        return why = "The shape texture is empty.", false;
    if (settings.multiple) {
        if (settings.target.find('*') == std::string::npos)
            return why = "The input images folder needs a * where the image number goes: " + settings.target, false;
        if (settings.range.y < settings.range.x)
            return why = "The range ends before it starts.", false;
        // The probe stops at the first existing number but does not move the cursor, so NextInput
        // checks that number again later.
        bool any = false;
        for (int n = settings.range.x; n <= settings.range.y && !any; ++n)
            any = IsFile(SeriesPath(settings.target, SeriesNumber(n, settings.addZeros)));
        if (!any)
            return why = "No image matches " + settings.target + " in the range " + std::to_string(settings.range.x) +
                         " to " + std::to_string(settings.range.y) + ".",
                   false;
    } else if (!IsFile(settings.target))
        return why = "There is no image file " + settings.target + ".", false;

    CollectRetired();
    m_settings = settings;
    // Single mode forces one thread, so there are no worker slots. A series is clamped to 1..8: 12
    // becomes 8, giving seven slots, and 0 becomes 1, giving none.
    m_settings.threadCount = settings.multiple ? std::clamp(settings.threadCount, 1, 8) : 1;
    m_shape = std::move(shape);
    m_slots.clear();
    m_slots.resize(static_cast<std::size_t>(m_settings.threadCount - 1));
    m_finished = 0;
    m_skipped = 0;
    m_lastTime = sf::Time::Zero;
    // m_measure times the whole run for estimate, m_sinceCompletion times the gaps between
    // finished images, and m_activateThreads paces TendWorkers.
    m_measure.restart();
    m_sinceCompletion.restart();
    m_activateThreads.restart();
    m_processing = true;
    if (m_settings.multiple) {
        m_next = m_settings.range.x;
        StartMainJob();
    } else {
        // The cursor starts past the range, so NextInput never yields anything in single mode and
        // only m_main keeps the run going.
        m_next = m_settings.range.y + 1;
        m_mainNumber = 1;
        m_mainTarget = m_settings.target;
        m_main = MakeJob(m_settings.job);
        if (!m_main->Start(m_settings.target, m_settings.output, *m_shape, m_settings.job.totalShapes,
                           m_settings.job.minSize, m_settings.job.maxSize, m_settings.job.saveFlags))
            MainJobEnded();
    }
    // Start still returns true when no image could start; those images are in m_failures and
    // processing is false.
    m_processing = m_main || m_next <= m_settings.range.y;
    return true;
}

// Every number tried moves the cursor, whether or not its file exists, and each missing number
// counts as skipped. The output is the series output followed by the same number text: "out/f" and
// "0007" give "out/f0007".
bool Run::NextInput(std::string& target, std::string& output, int& number) {
    while (m_next <= m_settings.range.y) {
        const int n = m_next++;
        const std::string text = SeriesNumber(n, m_settings.addZeros);
        target = SeriesPath(m_settings.target, text);
        if (IsFile(target)) {
            output = m_settings.output + text;
            number = n;
            return true;
        }
        ++m_skipped;
    }
    return false;
}

// Each image whose job fails to start is finished as a failure, and the next one is tried.
// m_mainNumber is set before each attempt, so after a run of failures it holds the last number
// tried.
bool Run::StartMainJob() {
    std::string target, output;
    int number = 0;
    while (NextInput(target, output, number)) {
        auto job = MakeJob(m_settings.job);
        m_mainNumber = number;
        if (job->Start(target, output, *m_shape, m_settings.job.totalShapes, m_settings.job.minSize,
                       m_settings.job.maxSize, m_settings.job.saveFlags)) {
            m_main = std::move(job);
            m_mainTarget = target;
            return true;
        }
        Finish(true, target);
    }
    return false;
}

void Run::Finish(bool failed, const std::string& target) {
    ++m_finished;
    // For the first image this is the time since Start, because Start restarts the clock.
    m_lastTime = m_sinceCompletion.restart();
    if (failed)
        m_failures.push_back(target);
}

void Run::MainJobEnded() {
    Finish(m_main->failed() || m_main->writeFailed(), m_mainTarget);
    m_main.reset();
}

// The first pass joins finished workers, counts them and frees their slots. The break then lets
// the second pass fill at most one slot per call, so with a one-second interval seven empty slots
// fill over seven calls.
void Run::TendWorkers() {
    for (auto& worker : m_slots)
        if (worker && worker->finished()) {
            worker->Join();
            Finish(worker->failed(), worker->target());
            worker.reset();
        }
    // One new context a round: creating several at once stalls the frame.
    for (auto& worker : m_slots)
        if (!worker) {
            std::string target, output;
            int number = 0;
            if (NextInput(target, output, number)) {
                JobSettings job = m_settings.job;
                // Workers' frame files always carry full per-shape records.
                job.saveFlags = 0;
                // Workers share the same shape image through the shared pointer instead of each
                // keeping a copy.
                worker = std::make_unique<TesslyInAThread>(job, target, output, m_shape);
                worker->Launch();
            }
            break;
        }
}

// Workers are destroyed only after they report finished, so no stopped thread is left unowned.
void Run::CollectRetired() {
    m_retired.erase(std::remove_if(m_retired.begin(), m_retired.end(),
                                   [](const std::unique_ptr<TesslyInAThread>& w) { return w->finished(); }),
                    m_retired.end());
}

void Run::Step(sf::Time budget) {
    // This runs even when the run is not processing, so busy() turns false after Stop once the old
    // workers end.
    CollectRetired();
    if (!m_processing)
        return;
    sf::Clock frame;
    if (m_settings.multiple && m_activateThreads.getElapsedTime() >= workerInterval) {
        m_activateThreads.restart();
        TendWorkers();
    }
    // Each Update(false) is one step of the main job, and true means the job ended. In a series
    // the next image starts within the same frame if budget is left. A zero budget runs no step at
    // all.
    while (frame.getElapsedTime() < budget) {
        if (!m_main && (!m_settings.multiple || !StartMainJob()))
            break;
        if (m_main->Update(false))
            MainJobEnded();
    }
    const bool workers = std::any_of(m_slots.begin(), m_slots.end(), [](const auto& w) { return w != nullptr; });
    // A slot whose worker has finished but has not been collected yet still keeps the run
    // processing.
    m_processing = m_main || workers || (m_settings.multiple && m_next <= m_settings.range.y);
}

void Run::Stop(bool save) {
    // With save, Update(true) makes the job write. A write failure is recorded, but the image is
    // not counted as finished.
    if (save && m_main) {
        m_main->Update(true);
        if (m_main->writeFailed())
            m_failures.push_back(m_mainTarget);
    }
    m_main.reset();
    for (auto& worker : m_slots)
        if (worker) {
            worker->RequestStop();
            m_retired.push_back(std::move(worker));
        }
    m_slots.clear();
    m_next = m_settings.range.y + 1;
    m_processing = false;
}

bool Run::busy() const { return m_processing || !m_retired.empty(); }

int Run::imageCount() const {
    // max guards a reversed range; the default {1,1} gives 1.
    return m_settings.multiple ? std::max(0, m_settings.range.y - m_settings.range.x + 1) : 1;
}

int Run::shapesPlaced() const { return m_main ? m_main->shapesPlaced() : 0; }

int Run::workersRunning() const {
    return static_cast<int>(
        std::count_if(m_slots.begin(), m_slots.end(), [](const auto& w) { return w && !w->finished(); }));
}

// Time left is elapsed × left / finished. For example, 4 images finished in 120 s out of 20 with 2
// skipped gives 14 left, so 120 × 14 / 4 = 420 s. Numbers the cursor has not reached yet count as
// left even if they will be skipped.
std::optional<sf::Time> Run::estimate() const {
    if (m_finished == 0)
        return std::nullopt;
    const int left = std::max(0, imageCount() - m_finished - m_skipped);
    return sf::microseconds(m_measure.getElapsedTime().asMicroseconds() * left / m_finished);
}

} // namespace rux::tessly
