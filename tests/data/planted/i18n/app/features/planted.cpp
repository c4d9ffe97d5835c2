// Planted for the i18n check's own tests: a text that only a row of another case answers.
void build()
{
    new Tr(u"Total paid");
}
