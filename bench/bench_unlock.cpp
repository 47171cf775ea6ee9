// What a user waits for, on the real main window (offscreen) with its window side installed as the
// program installs it: the unlock from the password to the shown records and the work it leaves
// for after the first paint, one search step after the typing delay, and a save; each against the
// floor of the same bytes (key derivation and Blowfish-CBC through the library directly) measured
// in the same run, at 1,000 to 100,000 records. The ratios to the floor and the records each
// search listed are printed again at the end.
// `--report-memory` prints the resident size after opening 1,000, 10,000 and 50,000 records;
// `--write-database PATH COUNT` writes a database of COUNT generated records with the password
// "bench password 42", for measuring the real program over it, and `--write-huge-database PATH
// CHARACTERS LINE_LENGTH` one of a huge record (LINE_LENGTH 0: one line); `--unlock-floor PATH`
// prints the floor of unlocking that file (the median of five runs) as `floor_ms=MS`.
#include "BenchRecords.h"

#include "BuildSettings.h"
#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlTemplates.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_edit.h"
#include "app/WindowSide.h"
#include "common/MainWindowSide.h"
#include "common/OpenDatabaseFile.h"
#include "database/Database.h"
#include "database/Database_edit.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_lifecycle.h"
#include "mainwindow/frmMain_search.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <botan/cipher_mode.h>
#include <botan/pwdhash.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString Password = QStringLiteral("bench password 42");
// The records the list shows at first.
constexpr int ShownRecords = 1000;
// The idle work is taken as done when, in three turns of the event loop this long (ms) in a row,
// nothing was pending and the process took less CPU than this (s): the layout Qt goes on with in
// the background takes more.
constexpr int SettleTurnMs = 20;
constexpr double IdleTurnCpu = 0.002;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of the whole process, every thread, in seconds.
double cpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QByteArray passwordBytes()
{
    QByteArray bytes;
    for (const QChar c : Password) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The key of the password: PBKDF2-SHA-256, 1024 rounds, 56 bytes, as the file format has it.
Botan::secure_vector<std::uint8_t> floorKey()
{
    static const QByteArray password = passwordBytes();
    static const QByteArray salt = QByteArray::fromHex(BuildSettings::CipherSaltHex);
    const auto hash = Botan::PasswordHashFamily::create_or_throw("PBKDF2(SHA-256)")->from_params(1024);
    Botan::secure_vector<std::uint8_t> key(56);
    hash->derive_key(key.data(), key.size(), password.constData(), std::size_t(password.size()),
                     reinterpret_cast<const std::uint8_t *>(salt.constData()), std::size_t(salt.size()));
    return key;
}

// Key derivation plus Blowfish-CBC over the bytes, in place.
void floorCipher(std::vector<std::uint8_t> &bytes, Botan::Cipher_Dir direction)
{
    static const QByteArray iv = QByteArray::fromHex(BuildSettings::CipherIvHex);
    const auto key = floorKey();
    const auto mode = Botan::Cipher_Mode::create_or_throw("Blowfish/CBC/NoPadding", direction);
    mode->set_key(key);
    mode->start(reinterpret_cast<const std::uint8_t *>(iv.constData()), std::size_t(iv.size()));
    benchmark::DoNotOptimize(mode->process(bytes.data(), bytes.size() - bytes.size() % 8));
}

// The floor of an unlock: what decrypting the file's bytes costs at the least.
double unlockFloorSeconds(std::vector<std::uint8_t> &bytes)
{
    const auto start = Clock::now();
    floorCipher(bytes, Botan::DECRYPTION);
    return secondsSince(start);
}

// The floor of a save: encryption, write and sync of the same bytes.
double saveFloorSeconds(std::vector<std::uint8_t> &bytes, const QString &path)
{
    const auto start = Clock::now();
    floorCipher(bytes, Botan::ENCRYPTION);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    return secondsSince(start);
}

// The real main window, shown at a usual size, over a database file of `count` generated records
// (written once, then opened as a user opens it).
class Session {
public:
    explicit Session(int count) : Session(BenchRecords::makeRecords(count, true)) {}

    explicit Session(const RecordList &records)
    {
        const int count = static_cast<int>(records.Records.size());
        TestSupport::MakeRepeatable(db);
        mdlLocalize::LoadLanguage(0);
        mdlMain::Lifecycle().pause = [](int) {};
        window = std::make_unique<frmMain>();
        window->Form_Load();
        panels = std::make_unique<LifecyclePanels>(*window);
        side.emplace(TestSupport::MainWindowSide(*window, panels.get()));
        window->resize(420, 720);
        window->show();
        QApplication::processEvents();

        db.ResetDatabaseState();
        db.list = records;
        for (int i = 0; i < std::min(count, 100); ++i)
            db.list.RecOrder.add(RecordIndex(i * 7 % count));
        saved = mdlMain::SaveDatabase(std::nullopt, path(), Password) == path();
        imageBytes = QFileInfo(path()).size();
        Open();
        static_cast<void>(Settle());
    }
    ~Session()
    {
        side.reset();
        panels.reset();
        window->UnloadByProgram();
        window->Form_Unload();
        window.reset();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    QString path() const { return folder.filePath(QStringLiteral("bench.dat")); }

    // Unlocks as the password panel does and lets the window paint the records.
    void Open()
    {
        state.Mode = WindowMode::Lock;
        mdlMain::OpenDatabase(path(), Password, true);
        QApplication::processEvents();
    }

    // What the event loop did between the first paint and the end of the idle work.
    struct Idle {
        // CPU time of the whole process.
        double cpu = 0;
        // The longest turn of the loop: how long the window answered nothing at most.
        double longestTurn = 0;
    };

    // Runs the event loop as the idle program does until the work an open or a search leaves
    // for later is done: the lists built in slices, the rest of the list written into the view
    // and laid out.
    Idle Settle(std::chrono::seconds longest = std::chrono::seconds(300))
    {
        Idle idle;
        const double start = cpuSeconds();
        const auto deadline = Clock::now() + longest;
        int steady = 0;
        while (steady < 3 && Clock::now() < deadline) {
            QEventLoop loop;
            QTimer::singleShot(SettleTurnMs, &loop, &QEventLoop::quit);
            const auto turn = Clock::now();
            const double turnCpu = cpuSeconds();
            loop.exec();
            idle.longestTurn = std::max(idle.longestTurn, secondsSince(turn) - SettleTurnMs / 1000.0);
            const bool pending = db.indexes.ListsPending() || !window->text->isComplete();
            steady = !pending && cpuSeconds() - turnCpu < IdleTurnCpu ? steady + 1 : 0;
        }
        idle.cpu = cpuSeconds() - start;
        return idle;
    }

    // The list as a user has it before locking: the search box empty and the records shown.
    void ShowList()
    {
        window->txtSearch->setText(QString());
        window->searchBox()->tmrSearch_Timer();
        QApplication::processEvents();
    }

    // Locks as the program does: the database read again without a password, which clears it.
    void Lock()
    {
        mdlMain::OpenDatabase(path(), QString(), false);
        QApplication::processEvents();
    }

    bool opened(int count) const { return db.list.Records.size() == count && view.NoteCount() == std::min(count, ShownRecords); }

    QTemporaryDir folder;
    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    MainState &state = ctx->main;
    mdlTemplates::TemplatesState &templates = ctx->templates;
    SettingsStore &store = ctx->settings;
    RecordsView &view = ctx->recordsView;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<LifecyclePanels> panels;
    // Installed while the window lives, as the program installs it for its loaded window.
    std::optional<WindowSideGuard> side;
    bool saved = false;
    qint64 imageBytes = 0;
};

// One session per record count, made on first use and ended by main while the application lives.
std::map<int, std::unique_ptr<Session>> g_sessions;

Session &session(int count)
{
    std::unique_ptr<Session> &s = g_sessions[count];
    if (!s) {
        g_sessions.clear();
        g_sessions[count] = std::make_unique<Session>(count);
        return *g_sessions[count];
    }
    return *s;
}

void BM_Floor(benchmark::State &run)
{
    const int count = int(run.range(0));
    Session &s = session(count);
    std::vector<std::uint8_t> bytes(std::size_t(s.imageBytes), 0x5A);
    for (auto _ : run)
        unlockFloorSeconds(bytes);
    run.counters["bytes"] = double(s.imageBytes);
}

// From the password to the shown records, each time from the state a user locks in: the list of
// the first records shown, then the lock.
void BM_Unlock(benchmark::State &run)
{
    const int count = int(run.range(0));
    Session &s = session(count);
    if (!s.saved) {
        run.SkipWithError("the database could not be written");
        return;
    }
    std::vector<std::uint8_t> bytes(std::size_t(s.imageBytes), 0x5A);
    std::vector<double> unlock;
    std::vector<double> afterPaint;
    std::vector<double> floor;
    for (auto _ : run) {
        run.PauseTiming();
        s.ShowList();
        if (s.view.NoteCount() != std::min(count, ShownRecords))
            run.SkipWithError("the list was not shown before the lock");
        s.Lock();
        floor.push_back(unlockFloorSeconds(bytes));
        run.ResumeTiming();
        const auto start = Clock::now();
        s.Open();
        unlock.push_back(secondsSince(start));
        if (!s.opened(count))
            run.SkipWithError("the records were not shown");
        run.PauseTiming();
        afterPaint.push_back(s.Settle().cpu);
        run.ResumeTiming();
    }
    run.counters["bytes"] = double(s.imageBytes);
    run.counters["floor_ms"] = median(floor) * 1000;
    run.counters["ratio"] = median(unlock) / std::max(median(floor), 1e-9);
    // CPU the unlock leaves for after the first paint.
    run.counters["after_paint_cpu_ms"] = median(afterPaint) * 1000;
}

// The live records that hold every word, whatever the case: what a search for them must list, up
// to the records a rendering shows.
int mustList(const RecordList &records, const QStringList &words)
{
    int found = 0;
    for (int i = 0; i < records.Records.size(); ++i) {
        bool deleted = false;
        const QString text = records.GetRecordText(RecordIndex(i), deleted);
        found += !deleted && std::all_of(words.cbegin(), words.cend(), [&text](const QString &word) {
            return text.contains(word, Qt::CaseInsensitive);
        });
    }
    return std::min(found, mdlMain::MaxShownRecords);
}

// One search step as the program runs it after the typing delay: the search box's text, then
// the list built, filtered, written into the view and swapped in, and the events that follow,
// which lay out and paint what the view shows and free the list the step before it showed. Two
// words of the same kind take turns, so every step replaces that list.
void BM_Keystroke(benchmark::State &run, const char *word, const char *otherWord)
{
    const int count = int(run.range(0));
    Session &s = session(count);
    const QString texts[] = {QString::fromUtf8(word), QString::fromUtf8(otherWord)};
    const int expected[] = {mustList(s.db.list, {texts[0]}), mustList(s.db.list, {texts[1]})};
    std::size_t turn = 0;
    for (auto _ : run) {
        s.window->txtSearch->setText(texts[turn]);
        s.window->searchBox()->tmrSearch_Timer();
        QApplication::processEvents();
        if (s.view.NoteCount() != expected[turn])
            run.SkipWithError("the search listed another count of records than its word holds");
        turn = 1 - turn;
    }
    run.counters["bytes"] = double(s.imageBytes);
    run.counters["shown"] = double(s.view.NoteCount());
    s.ShowList();
}

void BM_Save(benchmark::State &run)
{
    const int count = int(run.range(0));
    Session &s = session(count);
    std::vector<std::uint8_t> bytes(std::size_t(s.imageBytes), 0x5A);
    const QString floorPath = s.folder.filePath(QStringLiteral("floor.dat"));
    std::vector<double> save;
    std::vector<double> floor;
    for (auto _ : run) {
        const auto start = Clock::now();
        const QString written = mdlMain::SaveDatabase();
        save.push_back(secondsSince(start));
        run.PauseTiming();
        if (written.isEmpty())
            run.SkipWithError("save failed");
        floor.push_back(saveFloorSeconds(bytes, floorPath));
        run.ResumeTiming();
    }
    run.counters["bytes"] = double(QFileInfo(s.path()).size());
    run.counters["floor_ms"] = median(floor) * 1000;
    run.counters["ratio"] = median(save) / std::max(median(floor), 1e-9);
}

// A record made to hurt: one tag 50,000 times, a 200,000-letter value, an address of 100,000
// letters. Unlocked and shown on the real window, like any database.
void BM_ShowHostileRecord(benchmark::State &run, const char *kind)
{
    const QString which = QString::fromUtf8(kind);
    QString body = QStringLiteral("Hostile record\r\n");
    if (which == QStringLiteral("tags"))
        body += QStringLiteral("Tags: ") + QStringLiteral("same, ").repeated(50000);
    else if (which == QStringLiteral("login"))
        body += QStringLiteral("Login: ") + QString(200000, u'a');
    else
        body += QStringLiteral("http://") + QString(100000, u'b');
    RecordList records;
    records.append(body + u'\t' + VbDate::DateToStamp(45000.5));
    g_sessions.clear();
    Session s(records);
    for (auto _ : run) {
        run.PauseTiming();
        s.Lock();
        run.ResumeTiming();
        s.Open();
        if (!s.opened(1))
            run.SkipWithError("the record was not shown");
    }
    run.counters["bytes"] = double(s.imageBytes);
}
BENCHMARK_CAPTURE(BM_ShowHostileRecord, tags, "tags")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowHostileRecord, login, "login")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowHostileRecord, address, "address")->Unit(benchmark::kMillisecond)->Iterations(1);

// One record of `range(0)` characters, on one line or in lines of 80: from the password to the
// shown record, then the idle work after it; `longest_turn_ms` is how long the window answered
// nothing at most meanwhile.
// A record of a title line and about `characters` characters of words, on one line or in lines
// of `lineLength`.
RecordList hugeRecord(qsizetype characters, int lineLength)
{
    QString body = QStringLiteral("Huge record\r\n");
    body.reserve(characters + characters / 40 + 16);
    while (body.size() < characters) {
        body += QStringLiteral("word%1 ").arg(body.size() % 977);
        if (lineLength > 0 && body.size() % (lineLength + 2) >= lineLength)
            body += QStringLiteral("\r\n");
    }
    RecordList records;
    records.append(body + u'\t' + VbDate::DateToStamp(45000.5));
    return records;
}

void BM_ShowHugeRecord(benchmark::State &run, int lineLength)
{
    g_sessions.clear();
    Session s(hugeRecord(run.range(0), lineLength));
    Session::Idle idle;
    for (auto _ : run) {
        run.PauseTiming();
        s.Lock();
        run.ResumeTiming();
        s.Open();
        if (!s.opened(1))
            run.SkipWithError("the record was not shown");
        run.PauseTiming();
        idle = s.Settle();
        run.ResumeTiming();
    }
    run.counters["bytes"] = double(s.imageBytes);
    run.counters["after_paint_cpu_ms"] = idle.cpu * 1000;
    run.counters["longest_turn_ms"] = idle.longestTurn * 1000;
}
void hugeSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1'000'000)->Arg(5'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK_CAPTURE(BM_ShowHugeRecord, one_line, 0)->Apply(hugeSizes);
BENCHMARK_CAPTURE(BM_ShowHugeRecord, lines_of_80, 80)->Apply(hugeSizes);

// Ctrl+End on the huge record right after it is shown, while its layout is still running in the
// background: from the key to the caret at the record's end. The layout of everything before
// the end happens in that step; `longest_turn_ms` is the longest pause after it.
void BM_EndOfHugeRecord(benchmark::State &run, int lineLength)
{
    g_sessions.clear();
    Session s(hugeRecord(run.range(0), lineLength));
    Session::Idle idle;
    for (auto _ : run) {
        run.PauseTiming();
        s.Lock();
        s.Open();
        if (!s.opened(1))
            run.SkipWithError("the record was not shown");
        s.window->text->setFocus();
        run.ResumeTiming();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(s.window->text, &end);
        QApplication::processEvents();
        if (s.window->text->selStart() < s.window->text->textLength() - 64)
            run.SkipWithError("the caret did not reach the record's end");
        run.PauseTiming();
        idle = s.Settle();
        run.ResumeTiming();
    }
    run.counters["longest_turn_ms"] = idle.longestTurn * 1000;
}
BENCHMARK_CAPTURE(BM_EndOfHugeRecord, one_line, 0)->Apply(hugeSizes);
BENCHMARK_CAPTURE(BM_EndOfHugeRecord, lines_of_80, 80)->Apply(hugeSizes);

// The record of `range(0)` characters on one line opened in the editor with Enter on the shown
// record: from the key to the editor showing it, then the idle work after it (the layout of the
// rest); `longest_turn_ms` is how long the window answered nothing at most meanwhile.
void BM_EditHugeRecord(benchmark::State &run)
{
    g_sessions.clear();
    Session s(hugeRecord(run.range(0), 0));
    Session::Idle idle;
    for (auto _ : run) {
        run.PauseTiming();
        if (s.state.Mode == WindowMode::Edit)
            mdlMain::EndEdit();
        s.ShowList();
        static_cast<void>(s.Settle());
        s.window->text->setFocus();
        s.window->text->setSelStart(5);
        QApplication::processEvents();
        run.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(s.window->text, &enter);
        QApplication::processEvents();
        if (s.state.Mode != WindowMode::Edit || s.window->txtEdit->textLength() < run.range(0))
            run.SkipWithError("the record was not opened in the editor");
        run.PauseTiming();
        idle = s.Settle();
        run.ResumeTiming();
    }
    if (s.state.Mode == WindowMode::Edit)
        mdlMain::EndEdit();
    run.counters["after_paint_cpu_ms"] = idle.cpu * 1000;
    run.counters["longest_turn_ms"] = idle.longestTurn * 1000;
}
BENCHMARK(BM_EditHugeRecord)->Apply(hugeSizes);

// Counts, in a timer that ticks every few milliseconds, the longest time the event loop gave it no
// turn: how long the window answered nothing at most, the step that starts it included.
class TurnWatch {
public:
    TurnWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    // Starts watching from now, with nothing counted.
    void restart()
    {
        m_longest = 0;
        m_last = Clock::now();
        m_timer.start();
    }
    // The longest gap so far, up to now, in ms.
    double longestMs()
    {
        tick();
        return m_longest * 1000;
    }

private:
    void tick()
    {
        const auto now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
    }
    QTimer m_timer;
    Clock::time_point m_last = Clock::now();
    double m_longest = 0;
};

// The road of a user over one record of `range(0)` characters, on one line or in lines of 80, on
// the real window: the unlock, a search for it, the editor opened with Enter on it, Ctrl+End, a
// letter typed there and Ctrl+S. For each step `<step>_ms` is the longest time the window answered
// nothing from the step's start until the work it left for later was done; `longest_turn_ms` is
// the most of them, and `settled_s` the longest a step's work took before the program was idle.
// A record the editor refuses gives `editor_refused` and no edit steps; what the save wrote is
// read back and compared.
void BM_HugeRecordRoad(benchmark::State &run, int lineLength)
{
    constexpr auto SettleLongest = std::chrono::seconds(120);
    g_sessions.clear();
    const RecordList records = hugeRecord(run.range(0), lineLength);
    const QString body = records.GetRecordText(RecordIndex(0));
    Session s(records);
    TurnWatch watch;
    std::map<std::string, double> longest;
    double settled = 0;
    bool refused = false;
    // Runs a step, then the event loop until the step's work is done, watching the turns.
    const auto step = [&](const char *name, const std::function<void()> &action) {
        watch.restart();
        const auto start = Clock::now();
        action();
        static_cast<void>(s.Settle(SettleLongest));
        settled = std::max(settled, secondsSince(start));
        longest[name] = std::max(longest[name], watch.longestMs());
    };
    const auto key = [&s](int code, Qt::KeyboardModifiers modifiers, const QString &text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(s.window->txtEdit, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        QApplication::sendEvent(s.window->txtEdit, &release);
    };
    for (auto _ : run) {
        if (s.state.Mode == WindowMode::Edit)
            mdlMain::EndEdit();
        s.ShowList();
        s.Lock();
        step("unlock", [&s] { s.Open(); });
        if (!s.opened(1))
            run.SkipWithError("the record was not shown");
        step("search", [&s] {
            s.window->txtSearch->setText(QStringLiteral("huge"));
            s.window->searchBox()->tmrSearch_Timer();
            QApplication::processEvents();
        });
        if (s.view.NoteCount() != 1)
            run.SkipWithError("the search did not list the record");
        s.window->text->setFocus();
        s.window->text->setSelStart(5);
        QApplication::processEvents();
        step("editor", [&s] {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(s.window->text, &enter);
            QApplication::processEvents();
        });
        refused = s.state.Mode != WindowMode::Edit;
        if (refused) {
            // The database with the record is saved as it stands.
            step("save", [] { static_cast<void>(mdlMain::SaveDatabase()); });
            continue;
        }
        if (s.window->txtEdit->textLength() < body.size())
            run.SkipWithError("the editor did not hold the whole record");
        step("ctrl_end", [&key] {
            key(Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
        });
        if (s.window->txtEdit->selStart() != s.window->txtEdit->textLength())
            run.SkipWithError("the caret did not reach the record's end");
        step("key", [&key] {
            key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::processEvents();
        });
        const QString typed = s.window->txtEdit->text();
        // What a save keeps of a text (blanks at paragraph ends go).
        const QString kept = Database::NormalizeRecordBody(typed);
        step("save", [&key] {
            key(Qt::Key_S, Qt::ControlModifier);
            QApplication::processEvents();
        });
        if (!typed.startsWith(body) || !typed.sliced(body.size()).contains(u'x')
            || s.db.list.GetRecordText(RecordIndex(0)) != kept)
            run.SkipWithError("the record was not saved as typed");
        // What the file holds, read back as the next unlock reads it.
        mdlMain::EndEdit();
        s.Lock();
        s.Open();
        if (s.db.list.Records.size() != 1 || s.db.list.GetRecordText(RecordIndex(0)) != kept)
            run.SkipWithError("the saved file does not hold the record as typed");
    }
    double most = 0;
    for (const auto &[name, ms] : longest) {
        run.counters[name + "_ms"] = ms;
        most = std::max(most, ms);
    }
    run.counters["longest_turn_ms"] = most;
    run.counters["settled_s"] = settled;
    run.counters["editor_refused"] = refused ? 1 : 0;
}
// Ctrl+End in the editor at once after Enter opened the huge record in it, while the editor's
// layout still runs in the background: from the key to the caret at the record's end (the key
// may be carried out later, from the event loop); `longest_turn_ms` is the longest time the
// window answered nothing from the key until the program was idle, the key's own step included.
void BM_EndOfHugeRecordInEditor(benchmark::State &run, int lineLength)
{
    g_sessions.clear();
    Session s(hugeRecord(run.range(0), lineLength));
    TurnWatch watch;
    double most = 0;
    for (auto _ : run) {
        run.PauseTiming();
        if (s.state.Mode == WindowMode::Edit)
            mdlMain::EndEdit();
        s.ShowList();
        static_cast<void>(s.Settle());
        s.window->text->setFocus();
        s.window->text->setSelStart(5);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(s.window->text, &enter);
        QApplication::processEvents();
        if (s.state.Mode != WindowMode::Edit)
            run.SkipWithError("the record was not opened in the editor");
        watch.restart();
        const auto start = Clock::now();
        run.ResumeTiming();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(s.window->txtEdit, &end);
        QApplication::processEvents();
        while (s.window->txtEdit->selStart() != s.window->txtEdit->textLength()
               && s.state.Mode == WindowMode::Edit && secondsSince(start) < 120)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        run.PauseTiming();
        if (s.window->txtEdit->selStart() != s.window->txtEdit->textLength())
            run.SkipWithError("the caret did not reach the record's end");
        static_cast<void>(s.Settle());
        most = std::max(most, watch.longestMs());
        run.ResumeTiming();
    }
    if (s.state.Mode == WindowMode::Edit)
        mdlMain::EndEdit();
    run.counters["longest_turn_ms"] = most;
}
BENCHMARK_CAPTURE(BM_EndOfHugeRecordInEditor, one_line, 0)->Apply(hugeSizes);
BENCHMARK_CAPTURE(BM_EndOfHugeRecordInEditor, lines_of_80, 80)->Apply(hugeSizes);

void roadSizes(benchmark::internal::Benchmark *b)
{
    // Just under 20 M characters: about the longest record the editor opens.
    b->Arg(1'000'000)->Arg(10'000'000)->Arg(19'900'000)->Arg(50'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK_CAPTURE(BM_HugeRecordRoad, one_line, 0)->Apply(roadSizes);
BENCHMARK_CAPTURE(BM_HugeRecordRoad, lines_of_80, 80)->Apply(roadSizes);

void counts(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Floor)->Apply(counts);
BENCHMARK(BM_Unlock)->Apply(counts);
BENCHMARK_CAPTURE(BM_Keystroke, rare_word, "user777", "user778")->Apply(counts);
BENCHMARK_CAPTURE(BM_Keystroke, no_match, "zzqxj", "xqjzz")->Apply(counts);
BENCHMARK_CAPTURE(BM_Keystroke, every_record, "common", "note")->Apply(counts);
// A few saves each: the system's write of a fresh file varies from one to the next.
BENCHMARK(BM_Save)->Apply(counts)->Iterations(5);

// The console's report, then once more each run's ratio to its floor, the CPU an unlock left for
// after its first paint and the records each search listed, so that a short run (the smoke test)
// shows them together.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Of repetitions, the median alone.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            std::string line;
            for (const auto &[counter, format] : Summary) {
                const auto found = run.counters.find(counter);
                if (found != run.counters.end())
                    line += formatted(format, found->second.value);
            }
            if (!line.empty())
                m_lines.push_back(run.benchmark_name() + ":" + line);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string &line : m_lines)
            std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    // The counters summed up at the end, each with its printf format.
    static constexpr std::pair<const char *, const char *> Summary[] = {
        {"ratio", " %.2fx the floor"},
        {"after_paint_cpu_ms", ", %.0f ms of CPU after the first paint"},
        {"longest_turn_ms", ", answered nothing for %.0f ms at most"},
        {"shown", " %.0f records listed"},
    };

    static std::string formatted(const char *format, double value)
    {
        char text[96];
        std::snprintf(text, sizeof text, format, value);
        return text;
    }

    std::vector<std::string> m_lines;
};

// Resident and peak resident size of this process in MB, from /proc.
std::pair<double, double> residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double resident = 0;
    double peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "VmRSS:")
                resident = fields[1].toDouble() / 1024;
            if (fields.size() >= 2 && fields[0] == "VmHWM:")
                peak = fields[1].toDouble() / 1024;
        }
    }
    return {resident, peak};
}

// In a fresh process: the window shown, then the database opened; prints both resident sizes.
int openAndReport(const QString &path, int count)
{
    Session s(0);
    const auto [before, beforePeak] = residentMegabytes();
    static_cast<void>(beforePeak);
    s.state.Mode = WindowMode::Lock;
    mdlMain::OpenDatabase(path, Password, true);
    QApplication::processEvents();
    // The lists built while the program is idle count too.
    static_cast<void>(Database::IndexLists());
    const auto [resident, peak] = residentMegabytes();
    std::printf("memory/%d: resident %.1f MB, peak %.1f MB (window without a database %.1f MB)\n", count,
                resident, peak, before);
    return s.db.list.Records.size() == count ? 0 : 1;
}

// Writes each database here, then opens it in a child process so that the figures hold only the
// open.
int reportMemory(const QString &program)
{
    int failures = 0;
    for (const int count : {1000, 10000, 50000}) {
        const Session s(count);
        failures += QProcess::execute(program, {QStringLiteral("--memory-open"), s.path(), QString::number(count)}) != 0;
    }
    return failures == 0 ? 0 : 1;
}

// Writes a database of `count` generated records to `path`, as the benchmarks open it.
int writeDatabase(const QString &path, int count)
{
    if (count <= 0)
        return 1;
    const Session s(count);
    QFile::remove(path);
    return s.saved && QFile::copy(s.path(), path) ? 0 : 1;
}

// Writes a database of one huge record (hugeRecord) to `path`, as the huge-record benchmarks open it.
int writeHugeDatabase(const QString &path, qsizetype characters, int lineLength)
{
    if (characters <= 0)
        return 1;
    const Session s(hugeRecord(characters, lineLength));
    QFile::remove(path);
    return s.saved && QFile::copy(s.path(), path) ? 0 : 1;
}

// Prints the floor of an unlock of the file at `path`: the key derivation and the decryption of
// as many bytes.
int printUnlockFloor(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    if (size <= 0)
        return 1;
    std::vector<std::uint8_t> bytes(std::size_t(size), 0x5A);
    std::vector<double> floor;
    for (int i = 0; i < 5; ++i)
        floor.push_back(unlockFloorSeconds(bytes));
    std::printf("floor_ms=%.1f\n", median(floor) * 1000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--memory-open") == 0)
        return openAndReport(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc >= 2 && qstrcmp(argv[1], "--report-memory") == 0)
        return reportMemory(QCoreApplication::applicationFilePath());
    if (argc >= 4 && qstrcmp(argv[1], "--write-database") == 0)
        return writeDatabase(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc >= 5 && qstrcmp(argv[1], "--write-huge-database") == 0)
        return writeHugeDatabase(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(),
                                 QByteArray(argv[4]).toInt());
    if (argc >= 3 && qstrcmp(argv[1], "--unlock-floor") == 0)
        return printUnlockFloor(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_sessions.clear();
    return 0;
}
