// ELN_Patch [--yes]: updates an installed copy of the game with the program, the engine library and the
// animated-mesh plug-in that it carries appended to its own file (see ZPatchPayload.h and CPatchDlg.h).
// It asks before patching when it runs on a terminal, unless --yes is given.
// Exit status: 0 patched, 1 no installation found, 2 the patch failed (the installation keeps its old files;
// where even putting them back failed, as reported, the next run puts them back first), 3 cancelled or a
// wrong argument.
#include "CPatchDlg.h"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

namespace {
// CPatchApp: the program around the screen.
int RunPatchApp(int argc, char** argv)
{
    bool ask = ::isatty(STDIN_FILENO) != 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--yes") == 0) {
            ask = false;
        } else {
            std::cerr << "usage: ELN_Patch [--yes]\n";
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 3;
        }
    }
    std::cout << CPatchDlg::Title << "\n";

    CPatchDlg::Options options;
    options.OwnFile = "/proc/self/exe"; // this program's file, whatever it is called
    options.Table = ZPatchTable();
    options.Out = &std::cout;
    options.Terminal = ::isatty(STDOUT_FILENO) != 0;
    CPatchDlg dialog(options);
    if (!dialog.OnInitDialog()) {
        std::cout << dialog.GetStatus() << "\n";
        return 1;
    }
    std::cout << "Installation: " << dialog.GetFolder() << "\n";
    if (ask) {
        std::cout << "Patch it? [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes")) {
            std::cout << "Cancelled.\n";
            return 3;
        }
    }
    const bool patched = dialog.OnOK();
    std::cout << "\n";
    if (!patched)
        std::cerr << dialog.GetStatus() << "\n";
    return patched ? 0 : 2;
}
} // namespace

int main(int argc, char** argv)
{
    try {
        return RunPatchApp(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "ELN_Patch: " << e.what() << "\n";
        return 2;
    }
}
