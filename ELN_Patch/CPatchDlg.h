#pragma once
// CPatchDlg: the patch installer's one screen, on a terminal. It finds the installed game through the
// registry stand-in (key "SOFTWARE\Brinmoor Interactive\Ember Line", value "AppPath": the game's root
// folder, the one holding Bin/ and Data/), and on OnOK writes the carried files into "<AppPath>/Bin/ELN/",
// showing a progress bar and a status text.
//
// Safe writing: the payload is read and checked against its SHA-256 digests first; then every target's
// folder must be a folder inside the installation and every existing target a readable regular file, or
// nothing is written. Each file is then written beside its target under a temporary name (synced to disk)
// and, only once all of them are written, they replace their targets all or none through the journal
// (ZPatchJournal.h): a failure is reported and leaves the old files in place. A patch that an earlier run
// left unfinished is finished or undone as soon as the installation is found (OnInitDialog), before
// anything else; files left by a run stopped before its journal was written are removed.
// Single thread.
#include "ZPatchJournal.h"
#include "ZPatchPayload.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class CPatchDlg
{
public:
    static constexpr const char* Title = "Ember Line - Patch v1.1";
    static constexpr const char* RegistryKey = "SOFTWARE\\Brinmoor Interactive\\Ember Line";
    static constexpr const char* RegistryValue = "AppPath";

    struct Options
    {
        std::string OwnFile;                    // the program file carrying the payload
        std::string RegistryFile;               // the registry store; empty: the configured one
        std::vector<ZPatchEntry> Table;         // what the payload holds
        std::ostream* Out = nullptr;            // progress and status (required)
        bool Terminal = false;                  // redraw the bar in place
        std::function<void(size_t)> AfterWrite; // after the n-th file is written beside its target
        // Fault injection for the tests: see ZPatchJournal's beforeStep (numbered over the dialog's life).
        std::function<bool(size_t)> BeforeStep;
    };

    explicit CPatchDlg(Options options);

    // Reads the installation folder from the registry and settles a patch left unfinished there; true when
    // the game is installed there (its program "Game" opens for reading). Not installed: the status says
    // "Ember Line not installed!".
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
    bool FailUnchanged(const std::string& reason) { return Fail(reason + "; the installation is unchanged"); }
    // Writes a line of its own (not the bar's status line).
    void Say(const std::string& text);
    // Finishes or undoes a patch left unfinished, or removes the files of one stopped before its journal was
    // written; false (the status says why) when that cannot be done.
    bool SettleInterrupted();
    std::vector<std::string> Targets() const;
    // Checks every target's folder and existing file; the reason in error when one cannot take the patch.
    bool CheckTargets(std::string& error) const;

    Options m_Options;
    std::optional<ZPatchJournal> m_Journal; // for the installation found
    std::string m_Folder;                   // ends with '/'
    std::string m_Status;
    int m_Progress = 0;
    bool m_Installed = false;
    bool m_Done = false;
};
