// Placeholder until orvalis-ctl lands.
int main() { return 0; }
