#include "app/main/program.h"

int main(int argc, char** argv) {
    return pelloran::startPelloran(argc, argv);
}
