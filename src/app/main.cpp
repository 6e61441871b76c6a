#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tessaly"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tessaly v1.0.0"));
    window.resize(1242, 600);
    window.show();
    application.exec();
    return 0;
}
