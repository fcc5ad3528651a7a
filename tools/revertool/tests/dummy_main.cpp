// A stand-in for the terminal: it sleeps until a signal ends it.
#include <unistd.h>

int main() {
  for (;;) pause();
}
