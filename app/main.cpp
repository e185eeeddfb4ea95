#include "app/mainloop.h"

int main(int argc, char** argv) {
    kestrel::KestrelMain(argc, argv);
}
