#include "framework/win_app.h"

int main(int argc, char** argv) { return tamberlo::framework::RunApplication(argc, argv); }
