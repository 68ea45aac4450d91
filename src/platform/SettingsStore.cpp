/*
 * Typed access on top of value, setValue and remove, which deal in strings. The scalar readers
 * give the caller's default when the key is missing or its text does not convert as a whole, so a
 * bad entry raises no error. A list is spread over numbered keys and a count: items a and b under
 * K become K.Count=2, K.0=a and K.1=b.
 */
#include "platform/SettingsStore.h"

#include <charconv>
#include <cstdlib>

namespace rq {

std::string SettingsStore::text(const std::string& section, const std::string& key, const std::string& def) const
{
    auto v = value(section, key);
    return v ? *v : def;
}

long long SettingsStore::integer(const std::string& section, const std::string& key, long long def) const
{
    auto v = value(section, key);
    if (!v)
        return def;
    long long out = 0;
    const char* b = v->data();
    const char* e = b + v->size();
    auto [p, ec] = std::from_chars(b, e, out);
    // Leftover characters or overflow give the default, and so do " 12" and "+12", which
    // from_chars does not accept.
    return (ec == std::errc() && p == e) ? out : def;
}

int SettingsStore::integerIn(const std::string& section, const std::string& key, int lo, int hi, int def) const
{
    const long long v = integer(section, key, def);
    // Not clamped: with limits 1 to 10 and default 5, a stored 12 gives 5.
    if (v < lo || v > hi)
        return def;
    return static_cast<int>(v);
}

bool SettingsStore::boolean(const std::string& section, const std::string& key, bool def) const
{
    auto v = value(section, key);
    if (!v)
        return def;
    if (*v == "1" || *v == "true" || *v == "True")
        return true;
    if (*v == "0" || *v == "false" || *v == "False")
        return false;
    return def;
}

double SettingsStore::real(const std::string& section, const std::string& key, double def) const
{
    auto v = value(section, key);
    // Empty text must be caught here, since strtod would stop at its terminating zero and it would
    // pass as 0.
    if (!v || v->empty())
        return def;
    char* end = nullptr;
    const double d = std::strtod(v->c_str(), &end);
    return (end && *end == '\0') ? d : def;
}

void SettingsStore::setInteger(const std::string& section, const std::string& key, long long v)
{
    setValue(section, key, std::to_string(v));
}

void SettingsStore::setBoolean(const std::string& section, const std::string& key, bool v)
{
    setValue(section, key, v ? "1" : "0");
}

void SettingsStore::setReal(const std::string& section, const std::string& key, double v)
{
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // The shortest text that reads back as the same double; p marks its end, as no zero is
    // appended.
    setValue(section, key, std::string(buf, p));
}

std::vector<std::string> SettingsStore::list(const std::string& section, const std::string& key) const
{
    std::vector<std::string> items;
    const long long n = integer(section, key + ".Count", 0);
    // A missing item is skipped and later ones move up; the cap bounds the loop for a huge stored
    // count.
    for (long long i = 0; i < n && i < 1000; ++i)
        if (auto v = value(section, key + "." + std::to_string(i)))
            items.push_back(*v);
    return items;
}

void SettingsStore::setList(const std::string& section, const std::string& key, const std::vector<std::string>& items)
{
    // Read before the count is overwritten: shrinking from 5 items to 2 removes .2 to .4.
    const long long old = integer(section, key + ".Count", 0);
    for (long long i = static_cast<long long>(items.size()); i < old && i < 1000; ++i)
        remove(section, key + "." + std::to_string(i));
    setInteger(section, key + ".Count", static_cast<long long>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i)
        setValue(section, key + "." + std::to_string(i), items[i]);
}

}  // namespace rq
