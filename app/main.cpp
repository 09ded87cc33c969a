#include "app/application.h"
#include "app/main_window.h"

int main(int argc, char** argv) {
    pelloran::Application app(argc, argv);
    pelloran::MainWindow window;
    window.show();
    return pelloran::Application::exec();
}
