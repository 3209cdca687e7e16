#pragma once
// ZRegistry: the per-user stand-in for the system registry, a small store of keys and values kept in one
// text file. A key is a path of names separated by '\' ("SOFTWARE\Maker\Product\player 0"); key and value
// names compare without regard to ASCII case, as the registry's do. Values are 32-bit numbers or texts.
//
// Location: the environment variable ELN_REGISTRY_FILE; when it is set but empty there is no store (reads
// find nothing, Save does nothing). Unset: $XDG_CONFIG_HOME/ember-line/registry.txt, else
// $HOME/.config/ember-line/registry.txt.
//
// File format (UTF-8 or raw bytes, one record per line, '\n' line ends; "\r\n" is read too):
//   ELNREG 1                          first line, the format and its version
//   key "<key path>"                  starts a key; the value lines below belong to it
//   dword "<value name>" <0..4294967295>
//   text "<value name>" "<text>"
// Quoted fields escape '\' as \\, '"' as \", line feed as \n, carriage return as \r, tab as \t and any
// other control byte as \xHH; nothing else may follow a backslash. A reader takes any other byte as it
// stands, a raw control byte included (a file edited by hand). Blank lines are ignored.
//
// A missing file is an empty store. A file that cannot be read whole (unreadable, over MaxFileBytes, a
// line that cannot be parsed, another version's header) is logged and what can be read of it is used:
// every line that parses, of the first MaxFileBytes. Such a file is never written over: the first Save
// renames it to "<file>.unread-<n>" (the first free n) and says so on standard error, and refuses to
// write when that fails. Save writes a temporary file beside the target and renames it over the target,
// so a failed save leaves the old file whole.
// Main thread only; every object reads the file when it is made and holds its own copy.
#include "ZExport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ZAVEX_API ZRegistry
{
public:
    static constexpr uint64_t MaxFileBytes = 1u << 20; // larger files are refused
    static constexpr size_t MaxTextBytes = 4096;       // per name, key path or text

    // The store at the configured location (see above).
    ZRegistry();
    // The store in the given POSIX file; an empty path means no store.
    explicit ZRegistry(std::string path);

    // The configured location, empty when there is no store.
    static std::string DefaultPath();

    bool IsAvailable() const { return !m_Path.empty(); }
    const std::string& GetPath() const { return m_Path; }
    // False when the file existed but could not be read whole.
    bool LoadedCleanly() const { return m_LoadedCleanly; }

    bool HasKey(const std::string& key) const;
    // Creates the key and every key above it.
    void CreateKey(const std::string& key);
    // The names of the direct sub-keys, in case-blind order.
    std::vector<std::string> GetSubKeys(const std::string& key) const;
    // The names of the key's values, in case-blind order.
    std::vector<std::string> GetValueNames(const std::string& key) const;

    // False when the key or value is missing or holds the other type.
    bool GetNumber(const std::string& key, const std::string& name, uint32_t& out) const;
    bool GetText(const std::string& key, const std::string& name, std::string& out) const;
    // Create the key when needed; a name or text longer than MaxTextBytes is cut there.
    void SetNumber(const std::string& key, const std::string& name, uint32_t value);
    void SetText(const std::string& key, const std::string& name, const std::string& value);

    // Writes the whole store atomically, creating the folder when needed, after keeping aside a file that
    // was not read whole; false (and logged) on failure.
    bool Save() const;
    // The file's text for the current contents.
    std::string Serialize() const;

private:
    struct CaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Value
    {
        bool IsText = false;
        uint32_t Number = 0;
        std::string Text;
    };
    using Values = std::map<std::string, Value, CaseLess>;

    void Read();
    bool Parse(const std::string& text, size_t& badLine);
    const Value* FindValue(const std::string& key, const std::string& name) const;
    bool KeepAside() const;

    std::string m_Path;
    bool m_LoadedCleanly = true;
    mutable bool m_KeptAside = false; // the file not read whole was renamed by a Save
    std::map<std::string, Values, CaseLess> m_Keys;
};
