// The program's entry: everything a run does is in run().
#include "run/run.h"

int main(int argc, char** argv)
{
    return run(argc, argv);
}
