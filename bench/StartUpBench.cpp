// Time to the first frame of the game (--skipintro) and the engine demo, headless (the recording device) and over
// OpenGL (SDL's offscreen driver), each program started afresh as a player starts it. The program is given the
// moment of its exec (ZAVEX_STARTUP_CLOCK, see core/ZStartUpClock.h) and tells the time to its first frame and the
// parts of it: the time is the first frame's (FirstFrameMs, also the benchmark's time); LoaderMs from exec to the
// engine's initialisation (the dynamic loader and static constructors), EngineMs the initialisation, SheetsMs the
// game's GUI sheets and fonts, PicturesMs the loading screen's pictures. "Game voice" listens to a sound file
// (--voice), so that the recogniser is made: RecogniserMs is its making on the recognition thread, RecogniserReadyMs
// when it was ready after exec, over the runs where it was ready only after the first frame. Run with
// --benchmark_repetitions for medians; the programs run from the build tree.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string BinDir = ZAVEX_BENCH_BUILD_DIR "/Bin/ELN/";

struct StartUp
{
    double FirstFrameMs = -1.0;
    double RecogniserReadyMs = -1.0;
    std::map<std::string, double> Parts;
    std::string Error;
};

// A tenth of a second of silence at 16 kHz, for the game's voice to listen to.
std::string SilenceFile()
{
    static const std::string path = [] {
        const std::string file = std::filesystem::temp_directory_path() / "zavex-startup-silence.wav";
        std::ofstream out(file, std::ios::binary);
        const auto put32 = [&](uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
        const auto put16 = [&](uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
        const uint32_t samples = 1600;
        out.write("RIFF", 4);
        put32(36 + samples * 2);
        out.write("WAVEfmt ", 8);
        put32(16);
        put16(1);
        put16(1);
        put32(16000);
        put32(32000);
        put16(2);
        put16(16);
        out.write("data", 4);
        put32(samples * 2);
        for (uint32_t i = 0; i < samples; ++i)
            put16(0);
        return file;
    }();
    return path;
}

// "name 12.5 ms" pieces of a start-up line, after its prefix.
void ReadParts(const std::string& text, StartUp& run)
{
    std::istringstream parts(text);
    std::string piece;
    while (std::getline(parts, piece, ',')) {
        std::istringstream words(piece);
        std::string name;
        double value = 0.0;
        if (words >> name >> value)
            run.Parts[name] += value;
    }
}

// Starts the program with the arguments and reads its start-up lines from standard error until it ends.
StartUp RunOnce(const std::vector<std::string>& arguments, bool opengl)
{
    StartUp run;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("ZAVEX_RENDER_DEVICE=", 0) != 0 && text.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
            text.rfind("ZAVEX_STARTUP_CLOCK=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back(std::string("ZAVEX_RENDER_DEVICE=") + (opengl ? "opengl" : "recording"));
    if (opengl)
        environment.push_back("SDL_VIDEODRIVER=offscreen");
    environment.push_back("ELN_SOUND_DRIVER=recording");
    environment.push_back("ELN_REGISTRY_FILE=" +
                          (std::filesystem::temp_directory_path() / "zavex-startup-registry.txt").string());
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        run.Error = "no pipe";
        return run;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    environment.push_back("ZAVEX_STARTUP_CLOCK=" +
                          std::to_string(static_cast<long long>(now.tv_sec) * 1000000000ll + now.tv_nsec));
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe[1], 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(pipe[1]);
    FILE* errors = fdopen(pipe[0], "r");
    char line[1024];
    while (errors && std::fgets(line, sizeof(line), errors)) {
        const std::string text = line;
        double first = 0.0, part = 0.0, ready = 0.0;
        if (std::sscanf(line, "start-up: first frame %lf ms", &first) == 1) {
            run.FirstFrameMs = first;
            if (const size_t parts = text.find("; "); parts != std::string::npos)
                ReadParts(text.substr(parts + 2), run);
        } else if (std::sscanf(line, "start-up: recogniser %lf ms, ready at %lf ms", &part, &ready) == 2) {
            run.Parts["recogniser"] += part;
            run.RecogniserReadyMs = ready;
        }
    }
    if (errors)
        std::fclose(errors);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.Error = arguments[0] + " did not end cleanly";
    else if (run.FirstFrameMs < 0)
        run.Error = arguments[0] + " told no first frame";
    return run;
}

enum Program
{
    Game,
    GameVoice,
    EngineDemo
};

void BM_StartUp(benchmark::State& state)
{
    const auto program = static_cast<Program>(state.range(0));
    const bool opengl = state.range(1) != 0;
    std::vector<std::string> arguments;
    if (program == EngineDemo)
        arguments = {BinDir + "EngineDemo", "--frames", "1"};
    else
        arguments = {BinDir + "Game", "--skipintro", "--frames", "1"};
    if (program == GameVoice) {
        arguments.push_back("--voice");
        arguments.push_back(SilenceFile());
    }
    static const char* const names[] = {"Game", "Game voice", "EngineDemo"};
    state.SetLabel(std::string(names[program]) + (opengl ? ", OpenGL" : ", headless"));
    std::map<std::string, double> parts;
    double first = 0.0;
    double ready = 0.0;
    int runs = 0, readyRuns = 0;
    for (auto _ : state) {
        const StartUp run = RunOnce(arguments, opengl);
        if (!run.Error.empty()) {
            state.SkipWithError(run.Error.c_str());
            return;
        }
        state.SetIterationTime(run.FirstFrameMs / 1000.0);
        for (const auto& [name, value] : run.Parts)
            parts[name] += value;
        first += run.FirstFrameMs;
        if (run.RecogniserReadyMs >= 0) {
            ready += run.RecogniserReadyMs;
            ++readyRuns;
        }
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["FirstFrameMs"] = first / runs;
    for (const char* name : {"loader", "engine", "sheets", "pictures", "recogniser"}) {
        std::string counter = name;
        counter[0] = static_cast<char>(counter[0] - 'a' + 'A');
        state.counters[counter + "Ms"] = parts.count(name) ? parts[name] / runs : 0.0;
    }
    if (readyRuns > 0)
        state.counters["RecogniserReadyMs"] = ready / readyRuns;
}

} // namespace

BENCHMARK(BM_StartUp)
    ->ArgsProduct({{Game, GameVoice, EngineDemo}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
