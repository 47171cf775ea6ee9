/*
 * Entry point of the starter; all of its work happens in mdlStarter::Main.
 */
#include "starter/mdlStarter.h"

int main(int argc, char *argv[])
{
    return mdlStarter::Main(argc, argv);
}
