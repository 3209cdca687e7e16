/*
 * Holds keys and their typed values in sorted maps and moves them to and from one text file. The
 * constructor loads the file through Read and Parse; after that, gets and sets touch only memory,
 * and nothing reaches the disk until Save is called. Parse fills the maps through CreateKey,
 * SetNumber and SetText, so loaded data gets the same length limits and parent keys as data set by
 * a caller. m_LoadedCleanly carries the outcome of the load to Save, which moves a partly read
 * file aside before it writes the text built by Serialize.
 */
#include "ZRegistry.h"

#include "ZFileIO.h"
#include "ZPlatformLog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
const char Header[] = "ELNREG 1";

// Folds A to Z only and ignores the locale, so the bytes of other UTF-8 letters pass unchanged and
// those letters stay case-sensitive.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Applied to each key, name and text before it is stored, with the same limit that ReadQuoted
// enforces, so a stored field is never too long to be read back.
std::string Cut(const std::string& text)
{
    return text.size() > ZRegistry::MaxTextBytes ? text.substr(0, ZRegistry::MaxTextBytes) : text;
}

// A record ends at the first line feed and a field at the first bare quote, so both must be
// escaped. Byte 0x1B becomes \x1B: its high half 1 and its low half 11 each pick one hex digit.
void AppendQuoted(std::string& out, const std::string& text)
{
    static const char Hex[] = "0123456789ABCDEF";
    out += '"';
    for (char c : text) {
        // Seen as unsigned, UTF-8 bytes from 0x80 up stay out of the control range tested below;
        // where char is signed they would be negative and pass for less than 0x20.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                out += "\\x";
                out += Hex[u >> 4];
                out += Hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Takes small letters too, although the writer uses capitals; -1 marks a character that is no hex
// digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads a quoted field at pos (after any spaces); false when malformed or too long.
bool ReadQuoted(const std::string& line, size_t& pos, std::string& out)
{
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    if (pos >= line.size() || line[pos] != '"')
        return false;
    // On success pos ends up just past the closing quote, where the next field is read from; a
    // line that ends before that quote is a failure.
    ++pos;
    out.clear();
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        // Any other byte stands for itself, a control byte too: the writer escapes those, but a file
        // edited by hand or written by another tool may hold them raw, and a name must not be lost for it.
        if (c == '\\') {
            if (pos >= line.size())
                return false;
            char e = line[pos++];
            switch (e) {
            case '\\':
                c = '\\';
                break;
            case '"':
                c = '"';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case 't':
                c = '\t';
                break;
            case 'x': {
                if (pos + 2 > line.size())
                    return false;
                // Exactly two digits follow the x: \x0A gives 0 * 16 + 10, a line feed.
                const int hi = HexDigit(line[pos]);
                const int lo = HexDigit(line[pos + 1]);
                if (hi < 0 || lo < 0)
                    return false;
                c = static_cast<char>(hi * 16 + lo);
                pos += 2;
                break;
            }
            default:
                return false;
            }
        }
        // The limit counts decoded bytes, so \x41 is one byte; a 4097th byte fails the field
        // instead of cutting it.
        if (out.size() >= ZRegistry::MaxTextBytes)
            return false;
        out += c;
    }
    return false;
}

// Takes digits only, so a sign or an empty field fails. The range is checked after each digit,
// which keeps the 64-bit value from overflowing: 4294967295 passes, 4294967296 does not, and
// eleven zeros fail by their length alone.
bool ReadNumber(const std::string& line, size_t& pos, uint32_t& out)
{
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    uint64_t value = 0;
    size_t digits = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
        value = value * 10 + static_cast<uint64_t>(line[pos++] - '0');
        if (++digits > 10 || value > UINT32_MAX)
            return false;
    }
    out = static_cast<uint32_t>(value);
    return digits > 0;
}

// Trailing spaces are allowed; anything else after the last field makes the record bad.
bool AtEnd(const std::string& line, size_t pos)
{
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    return pos == line.size();
}
} // namespace

// Orders the maps and also decides which names are the same: names that differ only in ASCII case
// share one entry, which keeps the spelling it was first given. A name sorts before longer names
// that begin with it, so a key comes before its sub-keys.
bool ZRegistry::CaseLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

ZRegistry::ZRegistry()
    : ZRegistry(DefaultPath())
{}

ZRegistry::ZRegistry(std::string path)
    : m_Path(std::move(path))
{
    Read();
}

std::string ZRegistry::DefaultPath()
{
    if (const char* file = std::getenv("ELN_REGISTRY_FILE"))
        return file;
    // A relative folder is passed over, since it would name a different file from each working
    // directory; HOME gets the same test.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/ember-line/registry.txt";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config/ember-line/registry.txt";
    return std::string();
}

void ZRegistry::Read()
{
    if (m_Path.empty())
        return;
    std::error_code error;
    // Only a definite no counts as a missing file. When the check itself fails, reading is still
    // tried, so a file that is there but out of reach is not mistaken for an empty store.
    if (!std::filesystem::exists(m_Path, error) && !error)
        return; // no file yet: an empty store
    const int64_t length = ZPlatformFileLength(m_Path.c_str());
    if (length < 0) {
        ZPlatformReport("Registry file %s can't be read; using an empty store", m_Path.c_str());
        m_LoadedCleanly = false;
        return;
    }
    const bool oversized = static_cast<uint64_t>(length) > MaxFileBytes;
    std::string text(static_cast<size_t>(oversized ? MaxFileBytes : length), '\0');
    const int64_t got = ZPlatformReadFile(m_Path.c_str(), text.data(), text.size());
    if (got < 0) {
        ZPlatformReport("Registry file %s can't be read; using an empty store", m_Path.c_str());
        m_LoadedCleanly = false;
        return;
    }
    text.resize(static_cast<size_t>(got));
    if (oversized || got != length) {
        // Only what was read is used, up to its last whole line: a cut line could read as another value.
        const size_t lastLine = text.rfind('\n');
        text.resize(lastLine == std::string::npos ? 0 : lastLine + 1);
        ZPlatformReport("Registry file %s is too large; only its first %zu bytes are read", m_Path.c_str(),
                        text.size());
        m_LoadedCleanly = false;
    }
    size_t badLine = 0;
    if (!Parse(text, badLine)) {
        ZPlatformReport("Registry file %s is malformed from line %zu on; what could be read is used", m_Path.c_str(),
                        badLine);
        m_LoadedCleanly = false;
    }
}

// Returns true only when no line was bad; otherwise badLine holds the first bad one, because the
// lambda below records a number only while whole is still true. Empty text counts as malformed.
bool ZRegistry::Parse(const std::string& text, size_t& badLine)
{
    std::string key;
    bool haveKey = false;
    bool whole = !text.empty();
    badLine = 1;
    const auto bad = [&](size_t lineNo) {
        if (whole)
            badLine = lineNo;
        whole = false;
    };
    size_t start = 0;
    for (size_t lineNo = 1; start < text.size(); ++lineNo) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // a file saved with CR LF line ends
        // The first line is used up as the header even when it does not match, so a record
        // standing there is not read.
        if (lineNo == 1) {
            if (line != Header)
                bad(lineNo); // the records of another version are read as far as they are understood
            continue;
        }
        if (line.empty())
            continue;
        // A line that cannot be read is skipped; the lines after it still count.
        size_t pos = line.find(' ');
        if (pos == std::string::npos) {
            bad(lineNo);
            continue;
        }
        // pos still stands on the space after the kind, and ReadQuoted goes on from there.
        const std::string kind = line.substr(0, pos);
        std::string name;
        if (!ReadQuoted(line, pos, name)) {
            bad(lineNo);
            continue;
        }
        if (kind == "key") {
            if (name.empty() || !AtEnd(line, pos)) {
                bad(lineNo);
                haveKey = false; // its values are not given to the key before it
                continue;
            }
            key = name;
            haveKey = true;
            CreateKey(key);
        } else if (kind == "dword" && haveKey) {
            uint32_t number = 0;
            if (!ReadNumber(line, pos, number) || !AtEnd(line, pos)) {
                bad(lineNo);
                continue;
            }
            SetNumber(key, name, number);
        } else if (kind == "text" && haveKey) {
            std::string value;
            if (!ReadQuoted(line, pos, value) || !AtEnd(line, pos)) {
                bad(lineNo);
                continue;
            }
            SetText(key, name, value);
        } else {
            // Reached by an unknown kind and by a value line that has no key to belong to.
            bad(lineNo);
        }
    }
    return whole;
}

bool ZRegistry::HasKey(const std::string& key) const
{
    return m_Keys.count(key) != 0;
}

// Adding the parents keeps GetSubKeys complete, as it finds only keys with an entry of their own.
// SOFTWARE\Maker\Product adds SOFTWARE, then SOFTWARE\Maker, then the full path. Indexing the map
// creates an entry only where none exists, so values already held are kept.
void ZRegistry::CreateKey(const std::string& key)
{
    const std::string path = Cut(key);
    for (size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1))
        if (pos > 0)
            m_Keys[path.substr(0, pos)];
    m_Keys[path];
}

// Walks the part of the map whose paths begin with the key and a separator. For SOFTWARE, the path
// SOFTWARE\Maker yields Maker, while SOFTWARE\Maker\Product is passed over because its rest still
// holds a separator.
std::vector<std::string> ZRegistry::GetSubKeys(const std::string& key) const
{
    std::vector<std::string> names;
    const std::string prefix = key + '\\';
    for (auto it = m_Keys.upper_bound(prefix); it != m_Keys.end(); ++it) {
        const std::string& path = it->first;
        // The walk starts after the prefix, so a path that is no longer than it, or whose start
        // sorts above it, lies beyond the last sub-key and ends the search.
        if (path.size() <= prefix.size() || CaseLess()(prefix, path.substr(0, prefix.size())))
            break;
        const std::string rest = path.substr(prefix.size());
        if (rest.find('\\') == std::string::npos)
            names.push_back(rest);
    }
    return names;
}

std::vector<std::string> ZRegistry::GetValueNames(const std::string& key) const
{
    std::vector<std::string> names;
    auto it = m_Keys.find(key);
    if (it != m_Keys.end())
        for (const auto& entry : it->second)
            names.push_back(entry.first);
    return names;
}

// Looks up without creating, unlike indexing the maps; the pointer leads into the map itself, and
// null means that the key or the value is missing.
const ZRegistry::Value* ZRegistry::FindValue(const std::string& key, const std::string& name) const
{
    auto it = m_Keys.find(key);
    if (it == m_Keys.end())
        return nullptr;
    auto value = it->second.find(name);
    return value == it->second.end() ? nullptr : &value->second;
}

bool ZRegistry::GetNumber(const std::string& key, const std::string& name, uint32_t& out) const
{
    const Value* value = FindValue(key, name);
    if (!value || value->IsText)
        return false;
    // Written only on success, so a caller may put its default in out beforehand.
    out = value->Number;
    return true;
}

bool ZRegistry::GetText(const std::string& key, const std::string& name, std::string& out) const
{
    const Value* value = FindValue(key, name);
    if (!value || !value->IsText)
        return false;
    out = value->Text;
    return true;
}

void ZRegistry::SetNumber(const std::string& key, const std::string& name, uint32_t number)
{
    // Indexing m_Keys alone would leave out the parent keys. Both steps cut the key alike and so
    // reach the same entry.
    CreateKey(key);
    Value& value = m_Keys[Cut(key)][Cut(name)];
    // Starting from a fresh Value drops the text left by an earlier value of the other type.
    value = Value{};
    value.Number = number;
}

void ZRegistry::SetText(const std::string& key, const std::string& name, const std::string& text)
{
    CreateKey(key);
    Value& value = m_Keys[Cut(key)][Cut(name)];
    value = Value{};
    value.IsText = true;
    value.Text = Cut(text);
}

// A key without values still gets its line and so survives a save. The map order puts a key before
// its sub-keys and sorts the value names.
std::string ZRegistry::Serialize() const
{
    std::string out = std::string(Header) + "\n";
    for (const auto& [key, values] : m_Keys) {
        out += "key ";
        AppendQuoted(out, key);
        out += '\n';
        for (const auto& [name, value] : values) {
            out += value.IsText ? "text " : "dword ";
            AppendQuoted(out, name);
            out += ' ';
            if (value.IsText)
                AppendQuoted(out, value.Text);
            else
                out += std::to_string(value.Number);
            out += '\n';
        }
    }
    return out;
}

// True means that the path is free to be written: either nothing is there or the file was renamed.
// Numbers 1 to 999 are tried.
bool ZRegistry::KeepAside() const
{
    std::error_code error;
    if (!std::filesystem::exists(m_Path, error) && !error)
        return true;
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = m_Path + ".unread-" + std::to_string(n);
        // An error leaves it unknown whether the name is taken, so that number is skipped rather
        // than risk replacing a file kept earlier.
        if (std::filesystem::exists(aside, error) || error)
            continue;
        if (!ZPlatformReplace(m_Path, aside))
            break;
        std::fprintf(stderr, "Registry file %s could not be read whole; it is kept as %s and a new file is written\n",
                     m_Path.c_str(), aside.c_str());
        return true;
    }
    std::fprintf(stderr, "Registry file %s could not be read whole nor kept aside; it is not written over\n",
                 m_Path.c_str());
    return false;
}

bool ZRegistry::Save() const
{
    if (m_Path.empty())
        return false;
    std::error_code error;
    // A bare file name has no parent folder to create. A failure to create one is not tested here;
    // the write below then fails and is reported.
    const std::filesystem::path folder = std::filesystem::path(m_Path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    // A file that was not read whole may hold what this store lacks: it is kept under a new name.
    if (!m_LoadedCleanly && !m_KeptAside) {
        if (!KeepAside())
            return false;
        // Keeps later saves from moving aside the file written below. It is set before the write,
        // so a retry after a failed write does not rename again.
        m_KeptAside = true;
    }
    const std::string text = Serialize();
    if (!ZPlatformWriteFile(m_Path.c_str(), text.data(), text.size())) {
        ZPlatformReport("Registry file %s can't be written; the previous file is kept", m_Path.c_str());
        return false;
    }
    return true;
}
