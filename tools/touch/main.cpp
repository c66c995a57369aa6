// Placeholder until orvalis-touch lands.
int main() { return 0; }
