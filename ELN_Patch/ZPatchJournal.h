#pragma once
// ZPatchJournal: how the patch installer swaps several files of an installation so that it ends wholly old
// or wholly new, whenever the installer is stopped and whichever rename fails.
//
// The new files are first written beside their targets ("<target>.eln-patch", synced). Replace then keeps
// each old file under "<target>.eln-old" (a hard link, or a copy where the file system has none) and
// writes the journal "ELN_Patch.journal" in the installation folder (a synced file renamed into place),
// which names every target and whether it had an old file. Only then is each new file renamed over its
// target. The patch is made when the last one is in place; the journal and then the kept files go after it.
//
// A rename that fails puts the files renamed before it back from the kept ones. A run stopped while the
// journal exists is settled by the next one (Recover), before it does anything else: when every new file
// was already in place the patch is finished, otherwise every renamed file is put back. Undoing renames
// the kept files back first and removes the journal only once they are all back, so an undo that is
// itself stopped is undone again by the next run. The journal is read as untrusted input: a damaged one
// or one naming a file outside the installation is refused and nothing is changed.
// Single thread.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class ZPatchJournal
{
public:
    static constexpr const char* FileName = "ELN_Patch.journal";
    static constexpr const char* NewSuffix = ".eln-patch";
    static constexpr const char* KeptSuffix = ".eln-old";

    enum class Result
    {
        Done,       // every new file is in place, the kept ones are gone
        Unchanged,  // the patch was not made: the installation holds its old files
        NotRestored // a rename failed and so did putting the old files back; the journal stays for the next run
    };
    enum class Recovery
    {
        None,     // no interrupted patch
        Finished, // its new files were all in place: the patch is made
        Undone,   // its renamed files were put back: the installation holds its old files
        Failed    // left as it was (the reason in error); the journal stays
    };

    // folder: the installation folder the targets are relative to, ending with '/'. beforeStep, for the
    // tests: called before each step that changes which file a name holds (the journal put in place or
    // removed, a new file renamed over its target, a kept one renamed back), numbered from 1 over the
    // object's life; false makes that step fail as if the disk refused it.
    explicit ZPatchJournal(std::string folder, std::function<bool(size_t)> beforeStep = {});

    bool Exists() const;
    // Writes the new file of target (relative, '/' separated) beside it, with the target's mode or 0755.
    bool WriteNew(const std::string& target, const std::string& bytes, std::string& error) const;
    // Removes the new and kept files of these targets left by a run stopped before it wrote the journal.
    // Only while no journal exists.
    void RemoveLeftovers(const std::vector<std::string>& targets) const;
    // Puts the new files written by WriteNew over their targets, all or none (see above). Unless it gives
    // NotRestored, no new or kept file is left.
    Result Replace(const std::vector<std::string>& targets, std::string& error);
    // Settles the patch an earlier run left unfinished, if the journal says there is one.
    Recovery Recover(std::string& error);

private:
    struct Entry
    {
        std::string Target;
        bool HadOld;
    };

    std::string Path(const std::string& target) const { return m_Folder + target; }
    bool Step();
    bool WriteJournal(const std::vector<Entry>& entries, std::string& error);
    bool ReadJournal(std::vector<Entry>& entries, std::string& error) const;
    bool RemoveJournal(std::string& error);
    // Puts back every renamed target, then removes the journal and the new and kept files.
    bool Undo(const std::vector<Entry>& entries, std::string& error);
    void RemoveFiles(const std::vector<Entry>& entries, bool newOnes, bool keptOnes) const;
    void SyncFolders(const std::vector<Entry>& entries) const;

    std::string m_Folder;
    std::function<bool(size_t)> m_BeforeStep;
    size_t m_Steps = 0;
};
