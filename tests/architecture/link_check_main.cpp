// Linked with one layer's whole archive and the layers below it: the link fails if any
// object of the layer needs a symbol from a layer above.
int main() { return 0; }
