// Kesvane: parcel tracking for Chinese couriers.
#include "app/program_main.h"

int main(int argc, char* argv[]) {
    return kesvane::run_program(argc, argv);
}
