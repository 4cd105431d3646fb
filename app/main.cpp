// The program routine: application object, title, the one main window, the message loop.
#include "shell/orvanta_application.h"
#include "shell/screen_fit.h"
#include "shell/single_instance.h"
#include "ui/form/unit1.h"

int main(int argc, char** argv) {
    orvanta::OrvantaApplication application(argc, argv);
    // Desktops match the running window to its installed desktop entry (and icon) by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVANTA_APP_ID));
    orvanta::SingleInstance instance;
    if (!orvanta::RunsThisStart(instance)) return 0;  // the running program's window comes forward
    orvanta::FitWindowsToScreens(TForm1::kClientSize);  // before the window exists
    TForm1 form;  // assigns Form1, loads the layout and runs FormCreate
    instance.showOnLaterStarts(&form);
    form.show();
    return application.exec();
}
