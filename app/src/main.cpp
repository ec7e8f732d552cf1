#include "lib.hpp"

int main() { quenlo::run(); }
