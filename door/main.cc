// Replaced by the real door entry as start-up lands.
int main() { return 0; }
