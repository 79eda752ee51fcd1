// The shared library's own translation unit. Loading the library runs only the
// static initialisers of the folders it is made of; nothing else happens here.
