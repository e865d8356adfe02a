// The floor of an export: only decoding the pages, with the same loaders the
// export uses. Inputs as velmaro-cli takes them: FILE or FILE:N (page from 1).
#include "TPageLoader.h"
#include "VelmaroError.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);
    TPageLoader loader;
    long long pixels = 0;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string path = argv[i];
            int page = 1;
            struct stat st;
            if (::stat(path.c_str(), &st) != 0) {
                const std::size_t colon = path.rfind(':');
                if (colon == std::string::npos) throw EVelmaroError("no such file", path);
                page = std::stoi(path.substr(colon + 1));
                path.resize(colon);
            }
            const TIEBitmap b = loader.Load(QString::fromStdString(path), page - 1);
            pixels += (long long)b.Width() * b.Height();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmaro-bench-decode: %s\n", e.what());
        return 1;
    }
    std::printf("%lld pixels decoded\n", pixels);
    return 0;
}
