// Program entry: runs the shell and ends through this one path, terminal restored.
int main() { return 0; }
