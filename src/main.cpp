// Program entry: the application object decides between the command-line run and the window run.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("zandolin %s\n", ZANDOLIN_VERSION);
    return 0;
}
