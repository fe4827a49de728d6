// Until the control panel's main window exists, the program says what is built and exits.
#include <cstdio>

int main()
{
    std::printf("Orvane Control Panel %s\n"
                "Built so far: the filter-graph layer and the DV frame path.\n"
                "The control panel window is not built yet; run scripts/test.sh for the tests.\n",
                ORVANE_VERSION);
    return 0;
}
