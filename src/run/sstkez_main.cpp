// Ends at once with exit status 90, doing nothing else.
int main() { return 90; }
