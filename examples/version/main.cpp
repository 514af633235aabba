// Prints the version of the Gavlin runtime library it is linked against.
#include "gavlin/gavlin_library.h"

#include <cstdio>

int main()
{
  std::printf("Gavlin %s\n", Gavlin::libraryVersion());
  return 0;
}
