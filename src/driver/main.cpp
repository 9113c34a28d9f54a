// cifsum: summary lines from a run of consecutively numbered CIF files.
#include "driver/tool_main.hpp"

int main(int argc, char** argv) { return cifsum::tool_main(argc, argv); }
