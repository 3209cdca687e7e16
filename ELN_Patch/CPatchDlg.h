#pragma once
// CPatchDlg: the patch installer's one screen, on a terminal. It finds the installed game through the
// registry stand-in (key "SOFTWARE\Brinmoor Interactive\Ember Line", value "AppPath": the game's root
// folder, the one holding Bin/ and Data/), and on OnOK writes the carried files into "<AppPath>/Bin/ELN/",
// showing a progress bar and a status text.
//
// Safe writing: the payload is read and checked against its SHA-256 digests first; then every target's
// folder must be a folder inside the installation and every existing target a readable regular file, or
// nothing is written. Each file is then written beside its target under a temporary name (synced to disk)
// and, only once all of them are written, each is renamed over its target. An interrupted patch therefore
// leaves every target whole, the old one or the new one; temporary files left by an interrupted run are
// removed by the next. Any failure is reported and leaves the old files in place.
// Single thread.
#include "ZPatchPayload.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class CPatchDlg
{
public:
    static constexpr const char* Title = "Ember Line - Patch v1.1";
    static constexpr const char* RegistryKey = "SOFTWARE\\Brinmoor Interactive\\Ember Line";
    static constexpr const char* RegistryValue = "AppPath";
    static constexpr const char* TempSuffix = ".eln-patch";

    struct Options
    {
        std::string OwnFile;                    // the program file carrying the payload
        std::string RegistryFile;               // the registry store; empty: the configured one
        std::vector<ZPatchEntry> Table;         // what the payload holds
        std::ostream* Out = nullptr;            // progress and status (required)
        bool Terminal = false;                  // redraw the bar in place
        std::function<void(size_t)> AfterWrite; // after the n-th file is written beside its target
    };

    explicit CPatchDlg(Options options);

    // Reads the installation folder from the registry; true when the game is installed there (its program
    // "Game" opens for reading). Not installed: the status says "Ember Line not installed!".
    bool OnInitDialog();
    // Patches the installation found by OnInitDialog; true when every file was written. Called again after
    // a patch it does nothing and gives true.
    bool OnOK();

    bool IsInstalled() const { return m_Installed; }
    bool IsDone() const { return m_Done; }
    const std::string& GetFolder() const { return m_Folder; }
    const std::string& GetStatus() const { return m_Status; }

private:
    void SetStatus(const std::string& text);
    void SetProgress(int percent);
    void Show();
    bool Fail(const std::string& reason);
    // Checks every target's folder and existing file; the reason in error when one cannot take the patch.
    bool CheckTargets(std::string& error) const;
    void RemoveTemporaries() const;

    Options m_Options;
    std::string m_Folder; // ends with '/'
    std::string m_Status;
    int m_Progress = 0;
    bool m_Installed = false;
    bool m_Done = false;
};
