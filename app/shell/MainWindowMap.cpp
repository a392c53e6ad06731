#include "MainWindow.h"

void MainWindow::InstallMapCallbacks() {}

void MainWindow::OnMapLeftDown() {}

void MainWindow::OnMapDoubleClick() {}

void MainWindow::OnMapRightDown() {}

void MainWindow::OnMapDragEnd() {}
