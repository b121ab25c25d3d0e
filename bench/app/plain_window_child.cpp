// The plain Qt Widgets window that bench_first_frame measures Kesvane's
// first frame against: same size, a line edit and a list, linked to Qt
// Widgets only.
#include "bench/app/frame_probe.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    auto* list = new QListWidget(&window);
    for (int i = 0; i < 24; ++i) {
        list->addItem(QStringLiteral("item %1").arg(i));
    }
    layout->addWidget(list);
    window.resize(861, 591);
    window.show();
    new kesvane::bench::FrameProbe(&window, true);
    return QApplication::exec();
}
