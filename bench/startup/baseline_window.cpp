// The start-up baseline: an empty fixed-size window of the usage notice's size
// (7260 × 4200 twips, 484 × 280 pixels) and nothing else. startup_bench
// measures the program against it.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.setFixedSize(484, 280);
    window.show();
    return QApplication::exec();
}
