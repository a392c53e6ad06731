/*
 * Reads and writes the settings through a QSettings object made anew for each access from the
 * current organisation and application names, so a changed name takes effect with the next call.
 * One mutex guards both the names and the store. Changes end with a sync, and the calls that
 * report success take it from the store's status afterwards.
 */
#include "system/Profile.h"

#include "Logging.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <mutex>

namespace platform
{

namespace
{
const char* const kDefaultOrganisation = "Kelmarsh";
std::mutex g_mutex;
std::string g_organisation;
std::string g_application;

// The caller must hold g_mutex, which is not recursive: using organisation() here or in open()
// would lock it twice.
std::string organisationLocked()
{
    return g_organisation.empty() ? std::string(kDefaultOrganisation) : g_organisation;
}

std::string applicationNameLocked()
{
    if (!g_application.empty())
        return g_application;
    // A null or empty program name falls back to a fixed one, so the store is not opened without a
    // name.
    const char* program = ProgramName();
    return program && *program ? program : "torvale";
}

std::unique_ptr<QSettings> open()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromStdString(organisationLocked()),
                                       QString::fromStdString(applicationNameLocked()));
}

QString keyOf(const std::string& section, const std::string& key)
{
    // Section "Sound" and key "Volume" give "Sound/Volume", which QSettings treats as a key within
    // a group.
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}
} // namespace

void Profile::setOrganisation(const std::string& company)
{
    std::lock_guard lock(g_mutex);
    g_organisation = company;
}

std::string Profile::organisation()
{
    std::lock_guard lock(g_mutex);
    return organisationLocked();
}

void Profile::setApplicationName(const std::string& name)
{
    std::lock_guard lock(g_mutex);
    g_application = name;
}

std::string Profile::applicationName()
{
    std::lock_guard lock(g_mutex);
    return applicationNameLocked();
}

int Profile::getInt(const std::string& section, const std::string& key, int defaultValue)
{
    std::lock_guard lock(g_mutex);
    const QVariant v = open()->value(keyOf(section, key));
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // Read by way of text, so a number stored as text counts too: " 42 " gives 42, while "4.5",
    // "12px" or a number too large for int gives the default.
    const int value = v.toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool Profile::writeInt(const std::string& section, const std::string& key, int value)
{
    return writeInts(section, {{key, value}});
}

bool Profile::writeInts(const std::string& section, const std::vector<std::pair<std::string, int>>& values)
{
    std::lock_guard lock(g_mutex);
    auto s = open();
    for (const auto& [key, value] : values)
        s->setValue(keyOf(section, key), value);
    // One sync serves the whole batch. The status is read after it, since a failed write to the
    // store shows up only then.
    s->sync();
    return s->status() == QSettings::NoError;
}

std::string Profile::getString(const std::string& section, const std::string& key,
                               const std::string& defaultValue)
{
    std::lock_guard lock(g_mutex);
    const QVariant v = open()->value(keyOf(section, key));
    if (!v.isValid())
        return defaultValue;
    return v.toString().toStdString();
}

bool Profile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard lock(g_mutex);
    auto s = open();
    s->setValue(keyOf(section, key), QString::fromStdString(value));
    s->sync();
    return s->status() == QSettings::NoError;
}

bool Profile::contains(const std::string& section, const std::string& key)
{
    std::lock_guard lock(g_mutex);
    return open()->contains(keyOf(section, key));
}

void Profile::remove(const std::string& section, const std::string& key)
{
    std::lock_guard lock(g_mutex);
    auto s = open();
    // QSettings removes any settings below this key as well.
    s->remove(keyOf(section, key));
    s->sync();
}

bool Profile::flush()
{
    std::lock_guard lock(g_mutex);
    auto s = open();
    s->sync();
    return s->status() == QSettings::NoError;
}

void Profile::clear()
{
    std::lock_guard lock(g_mutex);
    auto s = open();
    // Empties this application's own user store; values that QSettings finds in its fallback
    // places, such as the organisation's, can still be read.
    s->clear();
    s->sync();
}

} // namespace platform
