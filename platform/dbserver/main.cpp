// dbserver: the database server of one connected database (see server.h).
#include "platform/dbserver/server.h"

int main(int argc, char** argv) { return dbserverMain(argc, argv); }
