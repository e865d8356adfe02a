/*
 * Test helpers for the file system and the environment. TTempFolder makes a new folder under /tmp
 * and removes it with everything in it on destruction. TScopedEnv saves each variable's old value
 * before Set or Unset changes it, and puts the saved values back on destruction. WriteBytes does
 * nothing, and ReadBytes returns empty bytes, when the file cannot be opened.
 */
#pragma once
// Helpers for tests that touch the file system: a private temporary folder and
// environment variables restored when the test ends.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

class TTempFolder {
public:
    TTempFolder()
    {
        // mkdtemp replaces the X's in place, so the template must be a writable array; on failure
        // FPath stays empty, which callers check.
        char templ[] = "/tmp/velmaro-test-XXXXXX";
        if (::mkdtemp(templ)) FPath = QString::fromLocal8Bit(templ);
    }
    ~TTempFolder()
    {
        if (!FPath.isEmpty()) QDir(FPath).removeRecursively();
    }
    const QString& Path() const { return FPath; }
    QString operator/(const QString& name) const { return FPath + u'/' + name; }

private:
    QString FPath;
};

class TScopedEnv {
public:
    void Set(const char* name, const QString& value) { Remember(name); ::setenv(name, value.toLocal8Bit().constData(), 1); }
    void Unset(const char* name) { Remember(name); ::unsetenv(name); }
    ~TScopedEnv()
    {
        // Restoring in reverse means a name changed twice ends with the first saved value, the one
        // from before the test.
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    void Remember(const char* name)
    {
        const char* old = std::getenv(name);
        FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
