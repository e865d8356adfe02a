#pragma once
// The application object. Besides running the event loop it is the
// program's default error box: an exception that escapes an event handler
// ends that handler only and is shown in an error box, instead of ending
// the program.
#include <QApplication>

class TVelmaroApplication : public QApplication {
    Q_OBJECT
public:
    TVelmaroApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
