#include <cstdio>

int main()
{
    std::printf("Torvale: the game window is not built yet.\n");
    return 0;
}
